#pragma once

#include <optional>
#include <string>

#include "game/common/HostBridge.h"

namespace yomineko::web {

// The browser's host: identity from the build, advertisements only logged (a web page has
// none), outside addresses opened in a new tab without a link back to the game.
class WebHostBridge : public HostBridge {
public:
    WebHostBridge(std::string appId, std::string appVersion);

    bool getAppId(std::string& out) override;
    bool getAppVersion(std::string& out) override;
    void showAd(bool show) override;
    void showCenterAd(bool show) override;
    void showInterAd(bool show) override;
    // Opens tabAddress(uri) in a new tab; false (logged) when there is none.
    bool openUri(const std::string& uri) override;
    // From the page's window.ykDevice (site/loader.js).
    DeviceState deviceState() override;
    // The page's state packed as storage (0 unknown, 1 kept, 2 may clear) + 10 x install (0
    // none, 1 the browser offers it, 2 the home screen only, 3 installed); out of range: unknown.
    static DeviceState unpackDeviceState(int packed);

    // What a browser can open for an address the game hands out: http and https as they are,
    // a Play store link ("market://details?id=...") as the store's web page; nothing for any
    // other scheme (javascript:, data:, file: and the like never reach window.open).
    static std::optional<std::string> tabAddress(const std::string& uri);

private:
    std::string appId_, appVersion_;
};

} // namespace yomineko::web
