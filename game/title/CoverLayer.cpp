#include "game/title/CoverLayer.h"

#include "engine/Engine.h"

namespace yomineko {

CoverLayer* CoverLayer::create() {
    auto* p = new CoverLayer();
    if (p->init()) { p->autorelease(); return p; }
    delete p;
    return nullptr;
}

eng::Scene* CoverLayer::createScene() {
    auto* scene = eng::Scene::create();
    auto* layer = create();
    if (!scene || !layer) return nullptr;
    layer->makeInterface();
    scene->addChild(layer);
    return scene;
}

CoverLayer::~CoverLayer() = default;
bool CoverLayer::init() { return eng::Layer::init(); }
void CoverLayer::makeInterface() {}
void CoverLayer::touchBack(eng::MenuItem*) {}

} // namespace yomineko
