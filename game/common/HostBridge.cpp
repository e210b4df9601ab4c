#include "game/common/HostBridge.h"

namespace yomineko {

namespace {
// Stands in until a host installs its bridge: no identity, no advertisements, no browser.
class SilentHostBridge : public HostBridge {
public:
    bool getAppId(std::string& out) override {
        out.clear();
        return false;
    }
    bool getAppVersion(std::string& out) override {
        out.clear();
        return false;
    }
    void showAd(bool) override {}
    void showCenterAd(bool) override {}
    void showInterAd(bool) override {}
    bool openUri(const std::string&) override { return false; }
};

SilentHostBridge& silent() {
    static auto* bridge = new SilentHostBridge();
    return *bridge;
}

HostBridge* installed = nullptr;
} // namespace

HostBridge& HostBridge::get() { return installed ? *installed : silent(); }

void HostBridge::install(HostBridge* bridge) { installed = bridge; }

} // namespace yomineko
