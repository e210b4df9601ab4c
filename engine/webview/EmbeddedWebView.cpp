/*
 * Gives a page its place in the scene by passing the node's world frame and the address to a
 * backend, and hands the backend's results to the owner's callbacks. loadURL asks for permission,
 * sends the frame, puts up a panel if the backend has a caption, then starts the load. The factory
 * is shared by the whole process and read only when a view is created, so installing another one
 * leaves existing views as they are.
 */
#include "engine/webview/EmbeddedWebView.h"

#include <algorithm>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"

namespace eng {

namespace {
// The stand-in panel: a blank page with a small grey caption in its middle.
const Color4B kStandInPage(250, 250, 247, 255);
const Color4B kStandInText(90, 90, 90, 255);
constexpr const char* kStandInFont = "Droid Sans";
constexpr float kStandInFontSize = 10.f;
constexpr float kStandInMargin = 12.f;

// An address has no spaces to wrap at: it goes on lines of its own before "?" and "&".
std::string addressLines(const std::string& url) {
    std::string out;
    for (char c : url) {
        // "page?x=1&y=2" becomes the three lines "page", "?x=1" and "&y=2"; the empty check avoids
        // a blank first line.
        if ((c == '?' || c == '&') && !out.empty()) out += '\n';
        out += c;
    }
    return out;
}

std::function<std::unique_ptr<WebViewBackend>()>& factory() {
    // Never deleted, so it stays usable whatever the order of static destruction.
    static auto* f = new std::function<std::unique_ptr<WebViewBackend>()>();
    return *f;
}
} // namespace

EmbeddedWebView* EmbeddedWebView::create() {
    return createInitialised(new EmbeddedWebView(), &EmbeddedWebView::init);
}

void EmbeddedWebView::setBackendFactory(std::function<std::unique_ptr<WebViewBackend>()> f) {
    factory() = std::move(f);
}

bool EmbeddedWebView::init() {
    if (!Node::init()) return false;
    if (factory()) backend_ = factory()();
    return true;
}

EmbeddedWebView::~EmbeddedWebView() = default;

Rect EmbeddedWebView::worldFrame() const {
    const Size& size = getContentSize();
    Vec2 a = convertToWorldSpace(Vec2(0.f, 0.f));
    Vec2 b = convertToWorldSpace(Vec2(size.width, size.height));
    // The converted corners can swap sides, for instance under a negative scale: (100, 50) and
    // (20, 90) give origin (20, 50) and size 80 by 40, never a negative size.
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return Rect(x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0);
}

void EmbeddedWebView::loadURL(const std::string& url) {
    // A refused load changes nothing: url_ keeps its old value and neither result callback runs.
    if (shouldStart_ && !shouldStart_(this, url)) return;
    url_ = url;
    if (!backend_) {
        logTagged("engine", "web view: no backend to show %s", url.c_str());
        didFailLoading(url);
        return;
    }
    // The frame goes first because a load may come before onEnter has sent one.
    backend_->layout(this, worldFrame());
    const std::string caption = backend_->standInCaption();
    if (!caption.empty()) showStandIn(caption + "\n" + addressLines(url));
    backend_->load(this, url);
}

void EmbeddedWebView::showStandIn(const std::string& text) {
    // Without this, repeated loads would stack panels on top of each other.
    if (standIn_) standIn_->removeFromParent();
    const Size& size = getContentSize();
    auto* page = ColorLayer::create(kStandInPage, size.width, size.height);
    auto* caption = Label::createWithSystemFont(text, kStandInFont, kStandInFontSize, Size::ZERO,
                                                TextHAlignment::Center, TextVAlignment::Center);
    caption->setTextColor(kStandInText);
    // The margin comes off both sides: a width of 300 leaves 276 for the text, and one below 24 is
    // held at 0.
    caption->setWidth(std::max(0.f, size.width - 2 * kStandInMargin));
    caption->setPosition(size.width / 2, size.height / 2);
    page->addChild(caption);
    page->setName("standIn");
    addChild(page);
    standIn_ = page;
}

void EmbeddedWebView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (!standIn_) return;
    standIn_->setContentSize(size);
    for (Node* child : standIn_->getChildren()) child->setPosition(size.width / 2, size.height / 2);
}

void EmbeddedWebView::didFinishLoading(const std::string& url) {
    if (!didFinish_) return;
    RefPtr<EmbeddedWebView> keep(this); // the callback may remove the view
    // The copy is what runs, so the callback may replace or clear didFinish_ without destroying
    // itself in mid-call.
    auto cb = didFinish_;
    cb(this, url);
}

void EmbeddedWebView::didFailLoading(const std::string& url) {
    if (!didFail_) return;
    RefPtr<EmbeddedWebView> keep(this);
    auto cb = didFail_;
    cb(this, url);
}

void EmbeddedWebView::onEnter() {
    Node::onEnter();
    // Coming back after an exit sends only the frame; the page is not loaded again until loadURL
    // is called.
    if (backend_) backend_->layout(this, worldFrame());
}

void EmbeddedWebView::onExit() {
    if (backend_) backend_->close(this);
    Node::onExit();
}

} // namespace eng
