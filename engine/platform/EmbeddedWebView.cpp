/*
 * Connects a scene node to a backend that shows web pages, made by the installed factory. loadURL
 * asks the shouldStart_ hook, then gives the backend the node's world frame and the address;
 * didFinishLoading and didFailLoading pass results on to the view's callbacks. The factory must be
 * set before a view is created, as init asks for a backend only once.
 */
#include "engine/platform/EmbeddedWebView.h"

#include <algorithm>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

namespace eng {

namespace {
std::function<std::unique_ptr<WebViewBackend>()>& factory() {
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
    // A mirrored node swaps the corners in world space, so the smaller coordinates become the
    // origin and the size stays non-negative.
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return Rect(x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0);
}

void EmbeddedWebView::loadURL(const std::string& url) {
    if (shouldStart_ && !shouldStart_(this, url)) return;
    // A refused address leaves url_ as it was and runs neither result callback.
    url_ = url;
    if (!backend_) {
        logTagged("engine", "web view: no backend to show %s", url.c_str());
        didFailLoading(url);
        return;
    }
    backend_->layout(this, worldFrame());
    backend_->load(this, url);
}

void EmbeddedWebView::didFinishLoading(const std::string& url) {
    if (!didFinish_) return;
    RefPtr<EmbeddedWebView> keep(this); // the callback may remove the view
    // Called from a copy: a callback that replaced didFinish_ would otherwise destroy itself while
    // running.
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
    if (backend_) backend_->layout(this, worldFrame());
}

void EmbeddedWebView::onExit() {
    if (backend_) backend_->close(this);
    Node::onExit();
}

} // namespace eng
