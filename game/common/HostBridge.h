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
    // One short line for parents about this device (whether progress is kept here, how to
    // install the game), in the player's language; empty when the host has none to say.
    virtual std::string deviceNote() { return ""; }

    // The bridge in use; never null (a silent one until a host installs its own).
    static HostBridge& get();
    // Not owned; must outlive its use. Null puts back the silent bridge.
    static void install(HostBridge* bridge);
};

} // namespace yomineko
