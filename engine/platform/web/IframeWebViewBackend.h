#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/platform/EmbeddedWebView.h"

namespace eng {

// The browser's web view: a real <iframe> laid over the game's canvas exactly where the view
// stands, removed when the view leaves the tree. The page inside is sandboxed: it runs its
// scripts and opens links in new tabs but cannot navigate the game away. A finished load is
// reported when the frame fires "load"; a load started while the browser is offline fails.
class IframeWebViewBackend : public WebViewBackend {
public:
    // World design rectangle -> page rectangle in CSS pixels (x, y from the viewport's
    // top-left). The host sets it: only it knows where the game stands on the canvas.
    using PageMapping = std::function<Rect(const Rect& world)>;
    static void setPageMapping(PageMapping mapping);
    // Places every open frame again (after a resize or rotation).
    static void relayoutAll();

    IframeWebViewBackend();
    ~IframeWebViewBackend() override;
    IframeWebViewBackend(const IframeWebViewBackend&) = delete;
    IframeWebViewBackend& operator=(const IframeWebViewBackend&) = delete;

    void load(EmbeddedWebView* view, const std::string& url) override;
    void layout(EmbeddedWebView* view, const Rect& world) override;
    void close(EmbeddedWebView* view) override;

    // From the page's frame: load finished (ok) or failed. Internal to the backend.
    void loaded(bool ok);

private:
    int id_;
    EmbeddedWebView* view_ = nullptr;
    std::string url_;
    Rect world_;
    bool placed_ = false;
    bool open_ = false;
};

} // namespace eng
