#pragma once

#include "engine/scene/Layer.h"

namespace eng {
class MenuItem;
class Scene;
}

namespace yomineko {

// The cover picture laid over the home screen after the title, with a full-screen touch
// catcher so nothing beneath reacts while it is shown. The home screen removes it.
class CoverLayer : public eng::Layer {
public:
    static CoverLayer* create();
    // A scene holding only the overlay (for previews and tests).
    static eng::Scene* createScene();

    // Builds the picture and the catcher and saves the screen class; call once after create.
    void makeInterface();
    // Action of the touch catcher: swallows the tap, nothing else.
    void touchBack(eng::MenuItem* sender);

protected:
    CoverLayer() = default;
    ~CoverLayer() override;
    bool init() override;
};

} // namespace yomineko
