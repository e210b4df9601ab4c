#include "game/overlays/ModalLayer.h"

#include "game/overlays/ModalLayerDelegate.h"

namespace yomineko {

ModalLayer* ModalLayer::create() {
    auto* layer = new ModalLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

ModalLayer::~ModalLayer() = default;

bool ModalLayer::init() { return eng::Layer::init(); }

void ModalLayer::setDelegete(ModalLayerDelegate* delegate) { delegate_ = delegate; }

void ModalLayer::open(const char*) {}

void ModalLayer::menuCloseCallback(eng::MenuItem*) { removeFromParent(true); }

void ModalLayer::resultDelegate(eng::MenuItem*) {
    if (delegate_) delegate_->result();
    removeFromParent(true);
}

} // namespace yomineko
