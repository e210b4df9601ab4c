/*
 * Answers the game's host calls from inside a browser tab, logging them under one tag, apart from
 * the device state query. An address to open is first turned into one a tab can take, and only
 * that result reaches the page's JavaScript. The device state travels the other way, as a single
 * int from the page that is split into two enums here. In a build without Emscripten both page
 * functions return 0, so opening an address reports false. The calls share only the two strings
 * set at construction and need no order.
 */
#include "hosts/web/WebHostBridge.h"

#include <cctype>

#include "engine/base/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace yomineko::web {

namespace {

constexpr const char* kTag = "host";
constexpr const char* kPlayStoreWeb = "https://play.google.com/store/apps/";
const char* onOff(bool b) { return b ? "true" : "false"; }

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold for bytes above 0x7F,
    // hence the inner cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool plainAddress(const std::string& s) {
    // Reading the bytes as unsigned lets UTF-8 bytes of 0x80 and up pass; as negative chars they
    // would fail the <= 0x20 test.
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7F) return false;
    return !s.empty();
}

#ifdef __EMSCRIPTEN__
EM_JS(int, yk_open_tab, (const char* url), {
    // "noopener": the new tab gets no handle on the game's page (window.open then returns null).
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return 1;
});
// window.ykDevice packed as unpackDeviceState reads it.
EM_JS(int, yk_device_state, (), {
    var d = window.ykDevice || {};
    var storage = {"kept": 1, "may-clear": 2}[d.storage] || 0;
    var install = {"prompt": 1, "home-screen": 2, "installed": 3}[d.install] || 0;
    return storage + 10 * install;
});
#else
int yk_open_tab(const char*) { return 0; }
int yk_device_state() { return 0; }
#endif

} // namespace

WebHostBridge::WebHostBridge(std::string appId, std::string appVersion)
    : appId_(std::move(appId)), appVersion_(std::move(appVersion)) {}

bool WebHostBridge::getAppId(std::string& out) {
    out = appId_;
    eng::logTagged(kTag, "getAppId -> %s", out.c_str());
    return true;
}

bool WebHostBridge::getAppVersion(std::string& out) {
    out = appVersion_;
    eng::logTagged(kTag, "getAppVersion -> %s", out.c_str());
    return true;
}

void WebHostBridge::showAd(bool show) { eng::logTagged(kTag, "showAd(%s)", onOff(show)); }
void WebHostBridge::showCenterAd(bool show) { eng::logTagged(kTag, "showCenterAd(%s)", onOff(show)); }
void WebHostBridge::showInterAd(bool show) { eng::logTagged(kTag, "showInterAd(%s)", onOff(show)); }

std::optional<std::string> WebHostBridge::tabAddress(const std::string& uri) {
    if (!plainAddress(uri)) return std::nullopt;
    const size_t colon = uri.find(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    const std::string scheme = lower(uri.substr(0, colon));
    const std::string rest = uri.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.rfind("//", 0) != 0 || rest.size() <= 2) return std::nullopt;
        return uri;
    }
    if (scheme == "market") {
        // market://details?id=PACKAGE -> the same query on the store's web pages.
        const std::string prefix = "//";
        if (rest.rfind(prefix, 0) != 0) return std::nullopt;
        const std::string path = rest.substr(prefix.size());
        const size_t q = path.find('?');
        // Without a '?' q is npos and substr takes the whole path; the next line then refuses it,
        // so path.substr(q) below never runs with npos.
        const std::string page = lower(path.substr(0, q));
        if (page != "details" || q == std::string::npos) return std::nullopt;
        return kPlayStoreWeb + std::string("details") + path.substr(q);
    }
    return std::nullopt;
}

bool WebHostBridge::openUri(const std::string& uri) {
    const auto address = tabAddress(uri);
    if (!address) {
        eng::logTagged(kTag, "openUri refused: %s is not an address a browser tab may open", uri.c_str());
        return false;
    }
    eng::logTagged(kTag, "openUri(%s) -> new tab %s", uri.c_str(), address->c_str());
    // True means window.open was called, not that a tab appeared, since the script returns 1
    // regardless.
    return yk_open_tab(address->c_str()) != 0;
}

HostBridge::DeviceState WebHostBridge::deviceState() { return unpackDeviceState(yk_device_state()); }

HostBridge::DeviceState WebHostBridge::unpackDeviceState(int packed) {
    DeviceState state;
    // 32 gives storage 2 and install 3.
    const int storage = packed % 10, install = packed / 10;
    // Checked before the casts; one bad digit drops both values, so 13 (storage 3) returns the
    // default state.
    if (packed < 0 || storage > 2 || install > 3) return state;
    state.storage = static_cast<DeviceState::Storage>(storage);
    state.install = static_cast<DeviceState::Install>(install);
    return state;
}

} // namespace yomineko::web
