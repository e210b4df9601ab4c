#pragma once

#include <string>

namespace yomineko {

// The host application's side: advertisements, identity, opening outside addresses.
// Calls come from the main thread and return at once.
class HostBridge {
public:
    virtual ~HostBridge() = default;
    // False when the host has no such method (then the text is empty).
    virtual bool getAppId(std::string& out) = 0;
    virtual bool getAppVersion(std::string& out) = 0;
    virtual void showAd(bool show) = 0;
    virtual void showCenterAd(bool show) = 0;
    virtual void showInterAd(bool show) = 0;
    // False when the host cannot open addresses.
    virtual bool openUri(const std::string& uri) = 0;
    // What the host knows of this device for the parents' screen: whether progress is kept
    // here for good or the browser may clear it, and how the game installs. The default
    // (Unknown) says nothing.
    struct DeviceState {
        enum class Storage { Unknown, Kept, MayClear } storage = Storage::Unknown;
        enum class Install { None, Prompt, HomeScreen, Installed } install = Install::None;
    };
    virtual DeviceState deviceState() { return {}; }

    // The bridge in use; never null (a silent one until a host installs its own).
    static HostBridge& get();
    // Not owned; must outlive its use. Null puts back the silent bridge.
    static void install(HostBridge* bridge);
};

} // namespace yomineko
