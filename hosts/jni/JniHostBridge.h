#pragma once

#include <jni.h>

#include <string>

#include "game/common/HostBridge.h"

namespace yomineko::jni {

// The phone host's bridge: each call looks up a static Java method on the host activity
// class (texts, advertisements) or the helper class (openUri) and calls it on the calling
// thread, deleting every local reference it made before it returns. A missing class or
// method is skipped without a word (its pending exception cleared); a Java exception thrown
// by the host is cleared and logged. Class names in JNI form ("jp/orvik/yomineko/HostActivity").
class JniHostBridge : public HostBridge {
public:
    JniHostBridge(JavaVM* vm, std::string activityClass, std::string helperClass);
    JniHostBridge(const JniHostBridge&) = delete;
    JniHostBridge& operator=(const JniHostBridge&) = delete;

    bool getAppId(std::string& out) override;
    bool getAppVersion(std::string& out) override;
    void showAd(bool show) override;
    void showCenterAd(bool show) override;
    void showInterAd(bool show) override;
    bool openUri(const std::string& uri) override;

    const std::string& activityClass() const { return activityClass_; }
    const std::string& helperClass() const { return helperClass_; }

private:
    JNIEnv* env();
    bool callText(const char* method, std::string& out);
    void callFlag(const char* method, bool flag);

    JavaVM* vm_;
    std::string activityClass_, helperClass_;
};

} // namespace yomineko::jni
