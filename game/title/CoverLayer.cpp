/*
 * Builds an overlay from a centred picture and a touch catcher above it, and stores the screen
 * class worked out from the visible height. Creation and building are separate steps: create alone
 * gives a layer without picture or catcher, and makeInterface fills it. createScene does both,
 * while a caller of create does the second itself.
 */
#include "game/title/CoverLayer.h"

#include "engine/Engine.h"
#include "game/common/Buttons.h"
#include "game/common/SaveData.h"
#include "game/common/SaveKeys.h"
#include "game/common/ScreenClass.h"

namespace yomineko {

namespace {
constexpr const char* kCoverPicture = "coverOrvik.png";
constexpr int kCoverZ = 1;
// Above kCoverZ, so the catcher lies over the picture.
constexpr int kCatcherZ = 10;
} // namespace

CoverLayer* CoverLayer::create() { return eng::createInitialised(new CoverLayer(), &CoverLayer::init); }

eng::Scene* CoverLayer::createScene() {
    auto* layer = create();
    if (layer) layer->makeInterface();
    return eng::Scene::createWith(layer);
}

CoverLayer::~CoverLayer() = default;

bool CoverLayer::init() { return eng::Layer::init(); }

void CoverLayer::makeInterface() {
    auto& director = eng::Director::getInstance();
    const eng::Vec2 o = director.getVisibleOrigin();
    const eng::Size v = director.getVisibleSize();
    const eng::Vec2 centre(o.x + v.width / 2, o.y + v.height / 2);

    auto* cover = eng::Sprite::create(kCoverPicture);
    cover->setPosition(centre);
    addChild(cover, kCoverZ);

    const int cls = screenClassOf(v.height).value;
    SaveData::saveInt(keys::kNot568, cls);
    eng::log("not568=%d", cls);

    addButton(this, touchCatcher(o, v, [this](eng::MenuItem* s) { touchBack(s); }), kCatcherZ);
}

// Empty on purpose: the catcher needs an action, but the tap must have no effect.
void CoverLayer::touchBack(eng::MenuItem*) {}

} // namespace yomineko
