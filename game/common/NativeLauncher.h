#pragma once

#include <string>

namespace yomineko {

// The game's calls to the host, with their log lines. Static only.
class NativeLauncher {
public:
    NativeLauncher() = delete;
    // The host's application identifier ("" and a log line when the host lacks it).
    static std::string appId();
    // The host's application version; logs "NativeLauncher::start" first.
    static std::string version();
    static void showAd(bool show);
    static void showCenterAd(bool show);
    static void showInterAd(bool show);
    // For the in-app page: hands a non-web address to the host.
    static void openUri(const std::string& uri);
};

} // namespace yomineko
