/*
 * Passes the game's requests on to HostBridge::get() and logs what fails. The two queries hand the
 * bridge a string to fill and fall back to "" when it reports false; the ad calls go straight
 * through.
 */
#include "game/common/NativeLauncher.h"

#include "engine/base/Log.h"
#include "game/common/HostBridge.h"

namespace yomineko {

std::string NativeLauncher::appId() {
    std::string id;
    if (!HostBridge::get().getAppId(id)) {
        eng::log("NativeLauncher: the host has no getAppId");
        return "";
    }
    eng::log("NativeLauncher::%s", id.c_str());
    return id;
}

std::string NativeLauncher::version() {
    eng::log("NativeLauncher::start");
    std::string ver;
    if (!HostBridge::get().getAppVersion(ver)) {
        eng::log("NativeLauncher: the host has no getAppVersion");
        return "";
    }
    eng::log("NativeLauncher::%s", ver.c_str());
    return ver;
}

void NativeLauncher::showAd(bool show) { HostBridge::get().showAd(show); }
void NativeLauncher::showCenterAd(bool show) { HostBridge::get().showCenterAd(show); }
void NativeLauncher::showInterAd(bool show) { HostBridge::get().showInterAd(show); }

void NativeLauncher::openUri(const std::string& uri) {
    // The caller gets no result back, so this log line is the only sign here of a failed open.
    if (!HostBridge::get().openUri(uri)) eng::log("NativeLauncher: the host cannot open %s", uri.c_str());
}

} // namespace yomineko
