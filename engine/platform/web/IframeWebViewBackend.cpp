/*
 * Shows web pages in iframes laid over the game's page, each backend tied to its frame by a
 * numeric id. load() creates or reuses the frame and layout() positions it, in either order, since
 * the last rectangle is kept. The outcome comes back from JavaScript through yk_web_view_loaded,
 * which looks the id up in live() and has loaded() tell the view.
 */
#include "engine/platform/web/IframeWebViewBackend.h"

#include <emscripten.h>

#include <map>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

namespace eng {

namespace {

// The map is never deleted, so a backend destroyed during static teardown can still erase its id.
std::map<int, IframeWebViewBackend*>& live() {
    static auto* backends = new std::map<int, IframeWebViewBackend*>();
    return *backends;
}

IframeWebViewBackend::PageMapping& mapping() {
    static auto* m = new IframeWebViewBackend::PageMapping();
    return *m;
}

// Ids are not reused, so a late callback for a destroyed backend finds no entry instead of a newer
// backend.
int nextId = 1;

EM_JS(void, yk_iframe_open, (int id, const char* url), {
    var frames = Module.ykWebViews = Module.ykWebViews || {};
    var f = frames[id];
    if (!f) {
        f = document.createElement("iframe");
        f.className = "yk-web-view";
        f.setAttribute("sandbox", "allow-scripts allow-same-origin allow-forms allow-popups " +
                                  "allow-popups-to-escape-sandbox");
        f.setAttribute("referrerpolicy", "no-referrer");
        f.setAttribute("title", "information page");
        f.style.cssText = "position:fixed;border:0;margin:0;padding:0;background:#fff;z-index:10;" +
                          "left:0;top:0;width:0;height:0;visibility:hidden";
        f.addEventListener("load", function() {
            // A link followed inside the frame fires load again; ykDone limits reports to one per
            // yk_iframe_open. The src test skips the blank page a new frame starts with.
            if (f.dataset.ykDone === "1" || !f.src || !frames[id]) return;
            f.dataset.ykDone = "1";
            Module._yk_web_view_loaded(id, navigator.onLine === false ? 0 : 1);
        });
        frames[id] = f;
        document.body.appendChild(f);
    }
    f.dataset.ykDone = "0";
    f.src = UTF8ToString(url);
    if (navigator.onLine === false) {
        f.dataset.ykDone = "1";
        // Deferred so the failure arrives after load() has returned; a frame closed meanwhile
        // reports nothing.
        setTimeout(function() { if (frames[id]) Module._yk_web_view_loaded(id, 0); }, 0);
    }
});

EM_JS(void, yk_iframe_place, (int id, float x, float y, float w, float h), {
    var f = Module.ykWebViews && Module.ykWebViews[id];
    if (!f) return;
    f.style.left = x + "px";
    f.style.top = y + "px";
    f.style.width = w + "px";
    f.style.height = h + "px";
    f.style.visibility = w > 0 && h > 0 ? "visible" : "hidden";
});

EM_JS(void, yk_iframe_close, (int id), {
    var frames = Module.ykWebViews;
    var f = frames && frames[id];
    if (!f) return;
    delete frames[id];
    f.remove();
});

} // namespace

void IframeWebViewBackend::setPageMapping(PageMapping m) { mapping() = std::move(m); }

void IframeWebViewBackend::relayoutAll() {
    for (auto& [id, backend] : live())
        if (backend->view_ && backend->open_) backend->layout(backend->view_, backend->view_->worldFrame());
}

IframeWebViewBackend::IframeWebViewBackend() : id_(nextId++) { live()[id_] = this; }

IframeWebViewBackend::~IframeWebViewBackend() {
    live().erase(id_);
    if (open_) yk_iframe_close(id_);
}

void IframeWebViewBackend::load(EmbeddedWebView* view, const std::string& url) {
    view_ = view;
    url_ = url;
    open_ = true;
    yk_iframe_open(id_, url.c_str());
    // A layout() made before the frame was open only stored its rectangle, and a new frame starts
    // hidden at zero size, so it is placed here.
    if (placed_) layout(view, world_);
}

void IframeWebViewBackend::layout(EmbeddedWebView* view, const Rect& world) {
    view_ = view;
    world_ = world;
    placed_ = true;
    if (!open_) return;
    // With no mapping set, world units are used directly as CSS pixels.
    const Rect page = mapping() ? mapping()(world) : world;
    yk_iframe_place(id_, page.origin.x, page.origin.y, page.size.width, page.size.height);
}

void IframeWebViewBackend::close(EmbeddedWebView*) {
    if (open_) yk_iframe_close(id_);
    open_ = false;
    view_ = nullptr;
}

void IframeWebViewBackend::loaded(bool ok) {
    if (!view_ || !open_) return;
    RefPtr<EmbeddedWebView> keep(view_); // the callbacks may remove the view
    if (ok)
        view_->didFinishLoading(url_);
    else
        view_->didFailLoading(url_);
}

} // namespace eng

extern "C" EMSCRIPTEN_KEEPALIVE void yk_web_view_loaded(int id, int ok) {
    auto it = eng::live().find(id);
    if (it == eng::live().end()) return;
    eng::logTagged("engine", "web view: %s", ok ? "page loaded" : "page failed to load (offline)");
    it->second->loaded(ok != 0);
}
