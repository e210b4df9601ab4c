#include "hosts/desktop/DesktopHostBridge.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"

extern char** environ;

namespace yomineko {
namespace {
constexpr const char* kTag = "host";
const char* onOff(bool b) { return b ? "true" : "false"; }
} // namespace

DesktopHostBridge::DesktopHostBridge(std::string appId, std::string appVersion, std::string opener)
    : appId_(std::move(appId)), appVersion_(std::move(appVersion)), opener_(std::move(opener)) {}

DesktopHostBridge::~DesktopHostBridge() {
    // Openers finish on their own; only collect the ones already done so none is left a zombie
    // while we run, and leave the others to init when we exit.
    reapChildren();
}

bool DesktopHostBridge::getAppId(std::string& out) {
    out = appId_;
    eng::logTagged(kTag, "getAppId -> %s", out.c_str());
    return true;
}

bool DesktopHostBridge::getAppVersion(std::string& out) {
    out = appVersion_;
    eng::logTagged(kTag, "getAppVersion -> %s", out.c_str());
    return true;
}

void DesktopHostBridge::showAd(bool show) { eng::logTagged(kTag, "showAd(%s)", onOff(show)); }
void DesktopHostBridge::showCenterAd(bool show) { eng::logTagged(kTag, "showCenterAd(%s)", onOff(show)); }
void DesktopHostBridge::showInterAd(bool show) { eng::logTagged(kTag, "showInterAd(%s)", onOff(show)); }

bool DesktopHostBridge::openUri(const std::string& uri) {
    reapChildren();
    // xdg-open reads a leading "-" as an option and has no "--"; a NUL would cut the address.
    if (uri.empty() || uri[0] == '-' || uri.find('\0') != std::string::npos) {
        eng::logTagged(kTag, "openUri refused: not an address");
        return false;
    }
    eng::logTagged(kTag, "openUri(%s)", uri.c_str());
    std::string program = opener_;
    std::string argument = uri;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        eng::logTagged(kTag, "openUri: cannot start %s: %s", program.c_str(), std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    return true;
}

void DesktopHostBridge::reapChildren() {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](pid_t pid) {
                                       int status = 0;
                                       return waitpid(pid, &status, WNOHANG) != 0;
                                   }),
                    children_.end());
}

} // namespace yomineko
