#include "game/overlays/WebView.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/Engine.h"
#include "game/common/Buttons.h"
#include "game/common/NativeLauncher.h"
#include "game/content/Language.h"

namespace yomineko {

namespace {

// Schemes shown inside the page; every other address goes to the host.
constexpr const char* kWebSchemes[] = {"http", "https"};

// Backdrop over the whole window.
constexpr eng::Color4B kBackdropColor(15, 143, 0, 255);
constexpr int kBackdropZ = 30;

// Invisible catcher over the visible area, under everything else of the page.
constexpr int kCatcherZ = 31;

// Header close button and logo: hung from the top of the visible area when tall, standing on
// its bottom when wide. A native web view is drawn over the game, so the page rectangle lies
// beside the header, never over it: it would cover the only close button.
constexpr const char* kHeaderClosePicture = "util/btn_close.png";
constexpr int kHeaderCloseZ = 9999;
constexpr eng::Vec2 kHeaderCloseTall(20.f, -23.f);  // (Ox + 20, top - 23)
constexpr eng::Vec2 kHeaderCloseWide(20.f, 15.f);   // (Ox + 20, Oy + 15), kept whole
constexpr const char* kLogoPicture = "util/orviklogo.png";
constexpr int kLogoZ = 999;
constexpr eng::Vec2 kLogoTall(-50.f, -20.f);        // (Ox + Vw - 50, top - 20)
constexpr eng::Vec2 kLogoWide(-50.f, 20.f);         // (Ox + Vw - 50, Oy + 20)

// Embedded web view; tall: shortened by the header and hung right under it, wide: from the
// header up to the visible top.
constexpr float kWebTallShrink = 25.f;  // plus the header close button's height
constexpr float kSizeLogShrink = 80.f;
constexpr float kSizeLogHeaderShrink = 30.f;
constexpr int kWebZ = 100;

// Notice window under the web view.
constexpr const char* kNoticePicture = "util/modalwindow.png";
constexpr float kNoticeScaleTall = 0.95f;
constexpr float kNoticeScaleWideX = 0.95f;
constexpr float kNoticeScaleWideY = 0.83f;
constexpr int kNoticeZ = 32;

// Notice text.
constexpr const char* kNoticeTextJa = "Playストアにジャンプしました";
constexpr const char* kNoticeTextOther = "Opened Play Store page.";
constexpr const char* kNoticeFont = "Droid Sans";
constexpr float kNoticeFontSize = 28.f;
constexpr float kNoticeTextRise = 25.f;
constexpr float kNoticeTextInset = 60.f;
constexpr int kNoticeTextZ = 33;

// Notice close button, 55 points above the notice window's (unscaled) lower edge.
constexpr const char* kNoticeClosePictureFormat = "util/btn_close_%s.png";
constexpr float kNoticeCloseRise = 55.f;
constexpr int kNoticeCloseZ = 33;

} // namespace

WebView* WebView::create() { return eng::createInitialised(new WebView(), &WebView::init); }

void WebView::listAssetsOfOpening(eng::AssetList& assets) {
    assets.addPicture(kHeaderClosePicture);
    assets.addPicture(kLogoPicture);
    assets.addPicture(kNoticePicture);
    // Without a language the page says so when it opens, and picks its picture then.
    const std::string language = languageForPicturesQuietly();
    if (!language.empty()) assets.addPicture(eng::format(kNoticeClosePictureFormat, language.c_str()));
}

WebView::~WebView() = default;

bool WebView::init() {
    if (!eng::Layer::init()) return false;
    // The back key closes the page, as its close buttons do.
    onBackKey(this, [this] { back(nullptr); });
    return true;
}

bool WebView::isWebAddress(const std::string& address) {
    // The scheme decides, never a substring: a store link may carry an https fallback
    // address in its query.
    const size_t colon = address.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* web : kWebSchemes)
        if (scheme == web) return true;
    return false;
}

bool WebView::load(const char* address) {
    const std::string url = address ? address : "";
    if (!isWebAddress(url)) {
        NativeLauncher::openUri(url);
        return true;
    }

    const eng::Director& director = eng::Director::getInstance();
    const eng::Vec2 o = director.getVisibleOrigin();
    const eng::Size v = director.getVisibleSize();
    const eng::Size win = director.getWinSize();
    const eng::Vec2 centre(o.x + v.width / 2.f, o.y + v.height / 2.f);

    auto* backdrop = eng::ColorLayer::create(kBackdropColor, win.width, win.height);
    backdrop->setPosition(0.f, 0.f);
    addChild(backdrop, kBackdropZ);

    addButton(this, touchCatcher(o, v, [this](eng::MenuItem* s) { touchWebBackGround(s); }), kCatcherZ);

    wideLayout_ = !(v.height > v.width);

    auto* headerClose = eng::ImageMenuItem::create(kHeaderClosePicture, kHeaderClosePicture,
                                                   [this](eng::MenuItem* s) { back(s); });
    const float ch = headerClose->getContentSize().height;
    auto* logo = eng::Sprite::create(kLogoPicture);
    logo->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    auto* web = eng::EmbeddedWebView::create();
    web->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    eng::log("size:%f %f", v.height - kSizeLogShrink, v.height - ch - kSizeLogHeaderShrink);
    if (!wideLayout_) {
        const float top = o.y + v.height;
        headerClose->setPosition(o.x + kHeaderCloseTall.x, top + kHeaderCloseTall.y);
        logo->setPosition(o.x + v.width + kLogoTall.x, top + kLogoTall.y);
        const float headerBottom = std::min(headerClose->getPositionY() - ch / 2,
                                            logo->getPositionY() - logo->getContentSize().height / 2);
        const float height = v.height - ch - kWebTallShrink;
        web->setContentSize(eng::Size(v.width, height));
        web->setPosition(centre.x, headerBottom - height / 2);
    } else {
        headerClose->setPosition(o.x + kHeaderCloseWide.x, o.y + std::max(kHeaderCloseWide.y, ch / 2));
        logo->setPosition(o.x + v.width + kLogoWide.x, o.y + kLogoWide.y);
        // From the header's upper edge to the visible top (35 shorter and 20 up would reach
        // past the top edge and down onto the close button).
        const float headerTop = std::max(headerClose->getPositionY() + ch / 2,
                                         logo->getPositionY() + logo->getContentSize().height / 2);
        const float height = o.y + v.height - headerTop;
        web->setContentSize(eng::Size(v.width, height));
        web->setPosition(centre.x, headerTop + height / 2);
    }
    addButton(this, headerClose, kHeaderCloseZ);
    addChild(logo, kLogoZ);

    // Callbacks go in before the first load so that its outcome is heard too. Every
    // address the page asks for stays inside the web view.
    web->setOnShouldStartLoading([](eng::EmbeddedWebView*, const std::string&) {
        eng::log("WebViewBridge OnShouldStartLoading");
        return true;
    });
    web->setOnDidFinishLoading(
        [](eng::EmbeddedWebView*, const std::string&) { eng::log("WebViewBridge OnDidFinishLoading"); });
    web->setOnDidFailLoading(
        [](eng::EmbeddedWebView*, const std::string&) { eng::log("WebViewBridge setOnDidFailLoading"); });
    addChild(web, kWebZ);
    web->loadURL(url);

    const std::string language = languageForPictures("WebView");

    auto* notice = eng::Sprite::create(kNoticePicture);
    if (!wideLayout_)
        notice->setScale(kNoticeScaleTall);
    else
        notice->setScale(kNoticeScaleWideX, kNoticeScaleWideY);
    notice->setPosition(centre);
    addChild(notice, kNoticeZ);
    const eng::Size ws = notice->getContentSize();

    const bool japanese = isJapanese(language);
    auto* text = eng::Label::createWithSystemFont(japanese ? kNoticeTextJa : kNoticeTextOther, kNoticeFont,
                                                  kNoticeFontSize, eng::Size::ZERO, eng::TextHAlignment::Center,
                                                  eng::TextVAlignment::Center);
    text->setPosition(centre + eng::Vec2(0.f, kNoticeTextRise));
    text->setTextColor(eng::Color4B(0, 0, 0, 255));
    if (ws.width > kNoticeTextInset) text->setWidth(ws.width - kNoticeTextInset);
    addChild(text, kNoticeTextZ);

    const std::string closePicture = eng::format(kNoticeClosePictureFormat, language.c_str());
    auto* noticeClose = eng::ImageMenuItem::create(closePicture, closePicture, [this](eng::MenuItem* s) { back(s); });
    noticeClose->setPosition(centre.x, centre.y - ws.height / 2.f + kNoticeCloseRise);
    addButton(this, noticeClose, kNoticeCloseZ);
    return true;
}

void WebView::back(eng::MenuItem*) { removeFromParent(true); }

void WebView::touchWebBackGround(eng::MenuItem*) { eng::log("touch web back"); }

} // namespace yomineko
