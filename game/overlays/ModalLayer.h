#pragma once

#include "engine/scene/Layer.h"

namespace eng {
class AssetList;
class MenuItem;
}

namespace yomineko {

class ModalLayerDelegate;

// A yes/no dialog laid over a scene: dims the window, takes every touch while shown and
// removes itself (with clean-up) when No, close or Yes is pressed; Yes first calls the
// delegate's result(). Use: create, setDelegete, add to the scene, then open once.
class ModalLayer : public eng::Layer {
public:
    // An autoreleased dialog with the dim background and the touch blocker, or null.
    static ModalLayer* create();

    // Not owned; must outlive the dialog (the scene that adds it).
    void setDelegete(ModalLayerDelegate* delegate);
    ModalLayerDelegate* getDelegete() const { return delegate_; }
    // Builds the window, buttons and the message (UTF-8, copied).
    void open(const char* message);
    // The pictures open() shows, for the scenes that may open a dialog to list ahead.
    static void listAssetsOfOpening(eng::AssetList& assets);

    // Actions of the buttons; the sender is not used.
    void menuCloseCallback(eng::MenuItem* sender);
    void resultDelegate(eng::MenuItem* sender);

    const char* getTypeName() const override { return "ModalLayer"; }

protected:
    ModalLayer() = default;
    ~ModalLayer() override;
    bool init() override;

private:
    ModalLayerDelegate* delegate_ = nullptr;
};

} // namespace yomineko
