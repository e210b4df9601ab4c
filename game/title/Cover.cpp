/*
 * Shows the cover picture centred in the visible area, asks for an interstitial and then hands
 * over to the home screen. init does the whole setup and queues the delayed goStage, so creating
 * the layer is enough to start the sequence.
 */
#include "game/title/Cover.h"

#include "engine/Engine.h"
#include "game/common/NativeLauncher.h"
#include "game/common/Routes.h"
#include "game/title/MainScene.h"

namespace yomineko {

namespace {
constexpr const char* kCoverPicture = "coverOrvik.png";
constexpr int kCoverZ = 0;
constexpr float kTitleSeconds = 2.f;   // then the home screen, without a transition
} // namespace

eng::Scene* Cover::createScene() { return eng::Scene::createWith(create()); }

Cover* Cover::create() { return eng::createInitialised(new Cover(), &Cover::init); }

Cover::~Cover() = default;

bool Cover::init() {
    if (!eng::Layer::init()) return false;
    auto& director = eng::Director::getInstance();
    const eng::Vec2 o = director.getVisibleOrigin();
    const eng::Size v = director.getVisibleSize();
    auto* cover = eng::Sprite::create(kCoverPicture);
    cover->setPosition(o.x + v.width / 2, o.y + v.height / 2);
    addChild(cover, kCoverZ);
    NativeLauncher::showInterAd(true);
    runAction(eng::Sequence::create(eng::DelayTime::create(kTitleSeconds),
                                    eng::CallFunc::create([this] { goStage(); })));
    return true;
}

void Cover::listAssets(eng::AssetList& assets) const {
    assets.addPicture(kCoverPicture);
    // This list is static, so the home screen's pictures can be named before a MainScene exists.
    MainScene::listAssetsAhead(assets);
}

void Cover::goStage() {
    eng::log("START");
    // Without a home scene the replacement is skipped and the title stays up.
    if (auto* home = routes::home()) eng::Director::getInstance().replaceScene(home);
}

} // namespace yomineko
