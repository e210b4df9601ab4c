#pragma once

#include <string>

#include "engine/scene/Layer.h"

namespace eng {
class AssetList;
class MenuItem;
}

namespace yomineko {

// Shows an address: a web address (http or https) in a full-screen page with the
// platform's embedded web view, header, logo, notice and two close buttons; any other
// address (a store link) is handed to the host and the layer stays empty.
// Use: create, load once, add to the scene. A close button removes the whole layer.
class WebView : public eng::Layer {
public:
    // An autoreleased empty layer, or null.
    static WebView* create();

    // Shows or hands on the address (copied). Always true.
    bool load(const char* address);
    // The pictures load() may show, for the scenes that open the page to list ahead.
    static void listAssetsOfOpening(eng::AssetList& assets);
    // True when the scheme is http or https, in any case.
    static bool isWebAddress(const std::string& address);
    // False for a taller-than-wide visible area, true otherwise (square included). Set by load.
    bool isWideLayout() const { return wideLayout_; }

    // Action of both close buttons; the sender is not used.
    void back(eng::MenuItem* sender);
    // Action of the invisible full-screen catcher under the page; only logs.
    void touchWebBackGround(eng::MenuItem* sender);

    const char* getTypeName() const override { return "WebView"; }

protected:
    WebView() = default;
    ~WebView() override;
    bool init() override;

private:
    bool wideLayout_ = false;
};

} // namespace yomineko
