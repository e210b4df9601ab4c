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
    // From the page's window.ykDevice (site/loader.js): noteFor(its state).
    std::string deviceNote() override;

    // What the page found out about keeping progress and installing the game.
    struct DeviceState {
        enum class Storage { Unknown, Kept, MayClear } storage = Storage::Unknown;
        enum class Install { None, Prompt, HomeScreen, Installed } install = Install::None;
    };
    // The parents' line for a state: storage kept or at risk, with how to install where it
    // helps; empty while the storage state is not known yet.
    static std::string noteFor(const DeviceState& state);

    // What a browser can open for an address the game hands out: http and https as they are,
    // a Play store link ("market://details?id=...") as the store's web page; nothing for any
    // other scheme (javascript:, data:, file: and the like never reach window.open).
    static std::optional<std::string> tabAddress(const std::string& uri);

private:
    std::string appId_, appVersion_;
};

} // namespace yomineko::web
