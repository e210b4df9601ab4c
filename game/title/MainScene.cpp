#include "game/title/MainScene.h"

#include "engine/Engine.h"

namespace yomineko {

eng::Scene* MainScene::createScene() {
    auto* scene = eng::Scene::create();
    auto* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

MainScene* MainScene::create() {
    auto* p = new MainScene();
    if (p->init()) { p->autorelease(); return p; }
    delete p;
    return nullptr;
}

MainScene::~MainScene() = default;
bool MainScene::init() { return eng::Layer::init(); }
void MainScene::result() {}
void MainScene::makeInterface() {}
void MainScene::coverHide(float) {}
void MainScene::update(float) {}
void MainScene::openMenu(eng::MenuItem*) {}
void MainScene::reset(eng::MenuItem*) {}
void MainScene::openWeb(eng::MenuItem*) {}
void MainScene::clearObject(int) {}

} // namespace yomineko
