#pragma once

#include <jni.h>

#include <string>

#include "engine/platform/FileExchange.h"

namespace yomineko::jni {

// The phone host's files in and out, through static methods of the helper class: out,
// offerFile(String name, byte[] bytes) returns what to tell the player (where the file
// went, the share sheet's name) or null when it could not; in, canPickFile() and pickFile()
// open the phone's document picker, whose file comes back through
// HostActivity.nativeDeliverFile(name, bytes). A missing method means no files (offer fails,
// no picker); a Java exception is cleared and logged. Class name in JNI form.
class JniFileExchange : public eng::FileExchange::Backend {
public:
    JniFileExchange(JavaVM* vm, std::string helperClass) : vm_(vm), helperClass_(std::move(helperClass)) {}
    JniFileExchange(const JniFileExchange&) = delete;
    JniFileExchange& operator=(const JniFileExchange&) = delete;

    bool offer(const std::string& name, const std::string& bytes, std::string& where) override;
    bool canPick() const override;
    void pick() override;

private:
    JNIEnv* env() const;
    JavaVM* vm_;
    std::string helperClass_;
};

} // namespace yomineko::jni
