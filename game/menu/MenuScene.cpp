#include "game/menu/MenuScene.h"

#include "engine/Engine.h"

namespace yomineko {

const int questionNum[6] = {30, 30, 30, 30, 30, 30};

eng::Scene* MenuScene::createScene() {
    auto* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (auto* layer = MenuScene::create()) scene->addChild(layer);
    return scene;
}

MenuScene* MenuScene::create() {
    auto* layer = new MenuScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

MenuScene::~MenuScene() = default;
bool MenuScene::init() { return eng::Layer::init(); }
void MenuScene::result() {}
void MenuScene::makeInterface() {}
void MenuScene::makeQuestion() {}
eng::Vec2 MenuScene::questionPoint(int, eng::Size) const { return {}; }
void MenuScene::addCloud(int) {}
void MenuScene::clearObject(int) {}
void MenuScene::moveDetail(eng::MenuItem*) {}
void MenuScene::closeMenu(eng::MenuItem*) {}
void MenuScene::reset(eng::MenuItem*) {}
void MenuScene::touchBackGround(eng::MenuItem*) {}
void MenuScene::showResult() {}
void MenuScene::fishStacAnimation(int, int) {}
void MenuScene::catStatusChange() {}
void MenuScene::balloonAnimation() {}
void MenuScene::timer(float) {}
void MenuScene::stacSound(float) {}
void MenuScene::fishUpAnimation(float) {}
void MenuScene::plateAnimation(float) {}
void MenuScene::reverseAnimation(float) {}
void MenuScene::overFishStocAnimation(float) {}
void MenuScene::catAnimation(float) {}
void MenuScene::itemGetAnimation(float) {}
void MenuScene::itemWindowClear(float) {}
void MenuScene::completeAnimation(float) {}
void MenuScene::update(float) {}
const char* MenuScene::balloonMessage(int, int) { return ""; }
void MenuScene::hideItems() {}

} // namespace yomineko
