#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "game/common/HostBridge.h"

namespace yomineko {

// The desktop's host: a fixed identity, advertisements only logged, outside addresses
// opened with xdg-open (spawned with an argument vector, never through a shell).
class DesktopHostBridge : public HostBridge {
public:
    DesktopHostBridge(std::string appId, std::string appVersion, std::string opener = "xdg-open");
    ~DesktopHostBridge() override;
    DesktopHostBridge(const DesktopHostBridge&) = delete;
    DesktopHostBridge& operator=(const DesktopHostBridge&) = delete;

    bool getAppId(std::string& out) override;
    bool getAppVersion(std::string& out) override;
    void showAd(bool show) override;
    void showCenterAd(bool show) override;
    void showInterAd(bool show) override;
    // Starts the opener and returns at once; false (logged) when it cannot be started or
    // the address could be read as an option.
    bool openUri(const std::string& uri) override;

private:
    void reapChildren();
    std::string appId_, appVersion_, opener_;
    std::vector<pid_t> children_;
};

} // namespace yomineko
