#pragma once

#include "engine/scene/Layer.h"

namespace eng {
class AssetList;
class Scene;
} // namespace eng

namespace yomineko {

// The title screen, the first scene of the app: the cover picture, an interstitial
// request, and after 2 s the home screen (no transition).
class Cover : public eng::Layer {
public:
    // A new scene holding one title layer, or null when the layer fails to initialise.
    static eng::Scene* createScene();
    static Cover* create();

    // Runs 2 s after creation: replaces the title with the home screen at once.
    void goStage();
    // The title's picture, and the home screen's, loaded while the title stands.
    void listAssets(eng::AssetList& assets) const override;

protected:
    Cover() = default;
    ~Cover() override;
    bool init() override;
};

} // namespace yomineko
