#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/common/HostBridge.h"

namespace yomineko {

// Keeps every host call in order with its arguments; answers with configurable texts.
// Tests install it with HostBridge::install; the QA driver reads calls through the observer.
class RecordingHostBridge : public HostBridge {
public:
    struct Call {
        std::string name;              // "getAppId", "getAppVersion", "showAd", ..., "openUri"
        std::vector<std::string> args; // "true"/"false" for flags, the address for openUri
        bool operator==(const Call& o) const { return name == o.name && args == o.args; }
    };

    bool getAppId(std::string& out) override;
    bool getAppVersion(std::string& out) override;
    void showAd(bool show) override;
    void showCenterAd(bool show) override;
    void showInterAd(bool show) override;
    bool openUri(const std::string& uri) override;

    // Texts the host answers with.
    void setAppId(std::string id) { appId_ = std::move(id); }
    void setAppVersion(std::string version) { version_ = std::move(version); }
    // A missing method is still recorded but answers false (as a host without it would).
    void setAppIdMissing(bool missing) { appIdMissing_ = missing; }
    void setAppVersionMissing(bool missing) { versionMissing_ = missing; }
    void setOpenUriMissing(bool missing) { openUriMissing_ = missing; }

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    void setObserver(std::function<void(const Call&)> observer) { observer_ = std::move(observer); }

private:
    void record(std::string name, std::vector<std::string> args);

    std::string appId_ = "jp.orvik.yomineko";
    std::string version_ = "1.0.0";
    bool appIdMissing_ = false, versionMissing_ = false, openUriMissing_ = false;
    std::vector<Call> calls_;
    std::function<void(const Call&)> observer_;
};

} // namespace yomineko
