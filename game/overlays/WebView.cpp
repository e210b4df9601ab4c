#include "game/overlays/WebView.h"

namespace yomineko {

WebView* WebView::create() {
    auto* layer = new WebView();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

WebView::~WebView() = default;

bool WebView::init() { return eng::Layer::init(); }

bool WebView::isWebAddress(const std::string&) { return false; }

bool WebView::load(const char*) { return true; }

void WebView::back(eng::MenuItem*) { removeFromParent(true); }

void WebView::touchWebBackGround(eng::MenuItem*) {}

} // namespace yomineko
