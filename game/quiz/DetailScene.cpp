#include "game/quiz/DetailScene.h"

#include "engine/Engine.h"

namespace yomineko {

eng::Scene* DetailScene::createScene() {
    auto* scene = eng::Scene::create();
    auto* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

DetailScene* DetailScene::create() {
    auto* p = new DetailScene();
    if (p->init()) { p->autorelease(); return p; }
    delete p;
    return nullptr;
}

DetailScene::~DetailScene() = default;
bool DetailScene::init() { return eng::Layer::init(); }
void DetailScene::update(float) {}
void DetailScene::makeInterface() {}
void DetailScene::addCloud(int) {}
void DetailScene::addBird(int) {}
void DetailScene::guideDelete(float) {}
void DetailScene::touchBackGround(eng::MenuItem*) {}
void DetailScene::clearObject(int) {}
void DetailScene::answer(eng::MenuItem*) {}
void DetailScene::fishReady() {}
void DetailScene::goNext(float) {}
void DetailScene::deleteData(float) {}
void DetailScene::catAnimation(float) {}
void DetailScene::goal(float) {}
void DetailScene::scoreAnimation(int) {}
void DetailScene::retry(eng::MenuItem*) {}
void DetailScene::closeDetail(eng::MenuItem*) {}
int DetailScene::nextQuestion(int) { return 11; }
bool DetailScene::dataSetUp() { return false; }
int DetailScene::random(int, int) { return 0; }
std::vector<std::string> DetailScene::eachChar(std::string) { return {}; }
void DetailScene::skip(eng::MenuItem*) {}
bool DetailScene::setUpPlayableQuestion() { return false; }
void DetailScene::beginQuestionPlay() {}
void DetailScene::showMiss() {}
void DetailScene::leaveUnplayable(float) {}
bool DetailScene::isNarrow() const { return false; }

} // namespace yomineko
