#include "game/overlays/ModalLayer.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/base/RefPtr.h"
#include "game/common/Buttons.h"
#include "game/common/ScreenClass.h"
#include "game/content/Language.h"
#include "game/overlays/ModalLayerDelegate.h"

namespace yomineko {

namespace {

// Dim background over the whole window.
constexpr eng::Color4B kDimColor(0, 0, 0, 160);
constexpr int kDimZ = 1;

// Window picture, centred on the visible area.
constexpr const char* kWindowPicture = "util/modalwindow.png";
constexpr float kWindowNarrowScale = 0.8f;
constexpr int kWindowZ = 2;

// Close (x) button in the window's top-right corner; narrow: further left and lower.
constexpr const char* kClosePicture = "util/btn_modalclose.png";
constexpr float kCloseNarrowLeft = 30.f;
constexpr float kCloseNarrowDown = 15.f;

// The menu of the three buttons.
constexpr int kMenuZ = 3;

// Yes and No: 50 points either side of the centre line, above the window's lower edge.
constexpr const char* kYesPictureFormat = "util/btn_yes_%s.png";
constexpr const char* kNoPictureFormat = "util/btn_no_%s.png";
constexpr float kButtonHalfGap = 50.f;
constexpr float kButtonRise = 55.f;
constexpr float kButtonRiseNarrow = 70.f;
constexpr int kButtonZ = 3;
constexpr int kYesTag = 100;
constexpr int kNoTag = 105;

// Message: 20 points above the middle, wrapped at two Yes-button widths plus 20.
constexpr const char* kMessageFont = "Droid Sans";
constexpr float kMessageFontSize = 23.f;
constexpr float kMessageFontSizeNarrow = 18.f;
constexpr float kMessageRise = 20.f;
constexpr float kMessageExtraWidth = 20.f;
// Keeps a wrapped message inside the window when the buttons are wider than it.
constexpr float kMessageWindowMargin = 30.f;
constexpr int kMessageZ = 3;

} // namespace

ModalLayer* ModalLayer::create() { return eng::createInitialised(new ModalLayer(), &ModalLayer::init); }

ModalLayer::~ModalLayer() = default;

bool ModalLayer::init() {
    if (!eng::Layer::init()) return false;

    const eng::Size win = eng::Director::getInstance().getWinSize();
    auto* dim = eng::ColorLayer::create(kDimColor, win.width, win.height);
    dim->setPosition(0.f, 0.f);
    addChild(dim, kDimZ);

    // Takes every touch that the dialog's own buttons (drawn above it) leave.
    swallowTouchesBelow(this);
    // The back key answers no, and goes no further down than the dialog.
    onBackKey(this, [this] { menuCloseCallback(nullptr); });
    return true;
}

void ModalLayer::listAssetsOfOpening(eng::AssetList& assets) {
    assets.addPicture(kWindowPicture);
    assets.addPicture(kClosePicture);
    // Without a language the dialog says so when it opens, and picks its pictures then.
    const std::string language = languageForPicturesQuietly();
    if (language.empty()) return;
    assets.addPicture(eng::format(kYesPictureFormat, language.c_str()));
    assets.addPicture(eng::format(kNoPictureFormat, language.c_str()));
}

void ModalLayer::setDelegete(ModalLayerDelegate* delegate) { delegate_ = delegate; }

void ModalLayer::open(const char* message) {
    eng::log("LOAD START");
    const eng::Director& director = eng::Director::getInstance();
    const float ox = director.getVisibleOrigin().x;
    const eng::Size visible = director.getVisibleSize();
    const float vw = visible.width, vh = visible.height;
    const bool narrow = isNarrowScreen(vw);
    const float cx = ox + vw / 2.f;

    auto* window = eng::Sprite::create(kWindowPicture);
    window->setPosition(cx, vh / 2.f);
    if (narrow) window->setScale(kWindowNarrowScale);
    addChild(window, kWindowZ);
    // The unscaled size places the buttons, as on every screen.
    const eng::Size ws = window->getContentSize();

    auto* close = eng::ImageMenuItem::create(kClosePicture, kClosePicture,
                                             [this](eng::MenuItem* s) { menuCloseCallback(s); });
    const eng::Size cs = close->getContentSize();
    eng::Vec2 closePos(cx + ws.width / 2.f - cs.width / 2.f, vh / 2.f + ws.height / 2.f - cs.height / 2.f);
    if (narrow) closePos = closePos + eng::Vec2(-kCloseNarrowLeft, -kCloseNarrowDown);
    close->setPosition(closePos);

    eng::Menu* menu = addButton(this, close, kMenuZ);

    const std::string language = languageForPictures("ModalLayer");
    const float rise = narrow ? kButtonRiseNarrow : kButtonRise;
    const float buttonY = vh / 2.f - ws.height / 2.f + rise;

    const std::string yesPicture = eng::format(kYesPictureFormat, language.c_str());
    auto* yes = eng::ImageMenuItem::create(yesPicture, yesPicture,
                                           [this](eng::MenuItem* s) { resultDelegate(s); });
    yes->setPosition(cx - kButtonHalfGap, buttonY);
    menu->addChild(yes, kButtonZ, kYesTag);

    const std::string noPicture = eng::format(kNoPictureFormat, language.c_str());
    auto* no = eng::ImageMenuItem::create(noPicture, noPicture,
                                          [this](eng::MenuItem* s) { menuCloseCallback(s); });
    no->setPosition(cx + kButtonHalfGap, buttonY);
    menu->addChild(no, kButtonZ, kNoTag);

    auto* label = eng::Label::createWithSystemFont(message ? message : "", kMessageFont,
                                                   narrow ? kMessageFontSizeNarrow : kMessageFontSize,
                                                   eng::Size::ZERO, eng::TextHAlignment::Center,
                                                   eng::TextVAlignment::Center);
    label->setPosition(cx, vh / 2.f + kMessageRise);
    label->setTextColor(eng::Color4B(0, 0, 0, 255));
    float lineWidth = 2.f * yes->getContentSize().width + kMessageExtraWidth;
    const float windowWidth = ws.width * window->getScaleX();
    if (windowWidth > 2.f * kMessageWindowMargin)
        lineWidth = std::min(lineWidth, windowWidth - 2.f * kMessageWindowMargin);
    label->setWidth(lineWidth);
    addChild(label, kMessageZ);
}

void ModalLayer::menuCloseCallback(eng::MenuItem*) { removeFromParent(true); }

void ModalLayer::resultDelegate(eng::MenuItem*) {
    // Keep the dialog alive through the delegate's work, which may rebuild the scene.
    const eng::RefPtr<ModalLayer> keep(this);
    if (delegate_) delegate_->result();
    removeFromParent(true);
}

} // namespace yomineko
