#include "hosts/web/WebHostBridge.h"

#include <algorithm>
#include <cctype>

#include "engine/base/Log.h"
#include "game/content/LocalizedString.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace yomineko::web {

namespace {

constexpr const char* kTag = "host";
constexpr const char* kPlayStoreWeb = "https://play.google.com/store/apps/";
const char* onOff(bool b) { return b ? "true" : "false"; }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool plainAddress(const std::string& s) {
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
// window.ykDevice packed: storage (0 unknown, 1 kept, 2 may clear) + 10 x install (0 none,
// 1 the browser offers it, 2 the home screen only, 3 installed).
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

struct NoteText {
    const char* key;
    const char* fallback;
};
// By storage kept / at risk, then install: none or done, the browser's prompt, the home screen.
constexpr NoteText kNotes[2][3] = {
    {{"deviceKept", "Progress is kept on this device"},
     {"deviceKeptInstallPrompt", "Progress is kept on this device (install: the browser's menu)"},
     {"deviceKeptHomeScreen", "Progress is kept on this device (install: Share > Add to Home Screen)"}},
    {{"deviceMayClear", "The browser may clear progress: install the game or make a backup"},
     {"deviceMayClearInstallPrompt", "The browser may clear progress: install the game (the browser's menu) or make a backup"},
     {"deviceMayClearHomeScreen", "The browser may clear progress: Share > Add to Home Screen, or make a backup"}},
};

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
    return yk_open_tab(address->c_str()) != 0;
}

std::string WebHostBridge::deviceNote() {
    const int packed = yk_device_state();
    DeviceState state;
    state.storage = static_cast<DeviceState::Storage>(std::clamp(packed % 10, 0, 2));
    state.install = static_cast<DeviceState::Install>(std::clamp(packed / 10, 0, 3));
    return noteFor(state);
}

std::string WebHostBridge::noteFor(const DeviceState& state) {
    using Storage = DeviceState::Storage;
    using Install = DeviceState::Install;
    if (state.storage == Storage::Unknown) return "";
    const int install = state.install == Install::Prompt ? 1 : state.install == Install::HomeScreen ? 2 : 0;
    const NoteText& note = kNotes[state.storage == Storage::Kept ? 0 : 1][install];
    return LocalizedString(note.key, note.fallback);
}

} // namespace yomineko::web
