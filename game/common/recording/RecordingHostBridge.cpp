/*
 * Adds each host call to one list before answering it from the texts and flags set beforehand, so
 * a method set as missing still leaves its call in the list.
 */
#include "game/common/recording/RecordingHostBridge.h"

namespace yomineko {

namespace {
const char* flag(bool b) { return b ? "true" : "false"; }
} // namespace

void RecordingHostBridge::record(std::string name, std::vector<std::string> args) {
    calls_.push_back({std::move(name), std::move(args)});
    // The observer gets a reference into calls_, good only until the list next grows or is
    // cleared.
    if (observer_) observer_(calls_.back());
}

bool RecordingHostBridge::getAppId(std::string& out) {
    record("getAppId", {});
    // A missing id also empties out, so no earlier text stays in it.
    out = appIdMissing_ ? "" : appId_;
    return !appIdMissing_;
}

bool RecordingHostBridge::getAppVersion(std::string& out) {
    record("getAppVersion", {});
    out = versionMissing_ ? "" : version_;
    return !versionMissing_;
}

void RecordingHostBridge::showAd(bool show) { record("showAd", {flag(show)}); }
void RecordingHostBridge::showCenterAd(bool show) { record("showCenterAd", {flag(show)}); }
void RecordingHostBridge::showInterAd(bool show) { record("showInterAd", {flag(show)}); }

bool RecordingHostBridge::openUri(const std::string& uri) {
    record("openUri", {uri});
    return !openUriMissing_;
}

} // namespace yomineko
