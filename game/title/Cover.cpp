#include "game/title/Cover.h"

#include "engine/Engine.h"

namespace yomineko {

eng::Scene* Cover::createScene() {
    auto* scene = eng::Scene::create();
    auto* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

Cover* Cover::create() {
    auto* p = new Cover();
    if (p->init()) { p->autorelease(); return p; }
    delete p;
    return nullptr;
}

Cover::~Cover() = default;
bool Cover::init() { return eng::Layer::init(); }
void Cover::goStage() {}

} // namespace yomineko
