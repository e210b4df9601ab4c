// Native methods of the JVM test (jp.orvik.yomineko.test.BridgeTest): each runs the game's
// side of one host call so the Java side can check what arrived.
#include <jni.h>

#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileExchange.h"
#include "game/app/AppDelegate.h"
#include "game/common/HostBridge.h"
#include "game/common/NativeLauncher.h"
#include "hosts/jni/JniHostBridge.h"
#include "hosts/jni/JniString.h"
#include "hosts/jni/NativeApp.h"

using yomineko::NativeLauncher;
using yomineko::jni::toJava;
using yomineko::jni::toUtf8;

namespace {

std::shared_ptr<eng::MemoryLogSink> g_log;
std::unique_ptr<yomineko::jni::JniHostBridge> g_otherBridge;

jbyteArray bytes(JNIEnv* env, const std::string& s) {
    jbyteArray out = env->NewByteArray(static_cast<jsize>(s.size()));
    if (out && !s.empty()) env->SetByteArrayRegion(out, 0, static_cast<jsize>(s.size()),
                                                   reinterpret_cast<const jbyte*>(s.data()));
    return out;
}

} // namespace

#define HOOK(ret, name) extern "C" JNIEXPORT ret JNICALL Java_jp_orvik_yomineko_test_BridgeTest_##name

HOOK(void, captureLog)(JNIEnv*, jclass) {
    if (!g_log) {
        g_log = std::make_shared<eng::MemoryLogSink>();
        eng::Log::addSink(g_log);
    }
}

// Log lines since the last call, as "tag|text".
HOOK(jobjectArray, takeLogLines)(JNIEnv* env, jclass) {
    jclass stringClass = env->FindClass("java/lang/String");
    size_t n = g_log ? g_log->lines.size() : 0;
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(n), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    for (size_t i = 0; out && i < n; ++i) {
        jstring line = toJava(env, g_log->lines[i].tag + "|" + g_log->lines[i].text);
        env->SetObjectArrayElement(out, static_cast<jsize>(i), line);
        env->DeleteLocalRef(line);
    }
    if (g_log) g_log->lines.clear();
    return out;
}

HOOK(jboolean, applicationIsLive)(JNIEnv*, jclass) {
    auto* app = yomineko::jni::application();
    return app != nullptr && static_cast<eng::Application*>(app) == eng::Application::getInstance();
}

HOOK(jstring, appId)(JNIEnv* env, jclass) { return toJava(env, NativeLauncher::appId()); }
HOOK(jbyteArray, appIdUtf8)(JNIEnv* env, jclass) { return bytes(env, NativeLauncher::appId()); }
HOOK(jstring, version)(JNIEnv* env, jclass) { return toJava(env, NativeLauncher::version()); }
HOOK(jbyteArray, versionUtf8)(JNIEnv* env, jclass) { return bytes(env, NativeLauncher::version()); }
HOOK(void, showAd)(JNIEnv*, jclass, jboolean show) { NativeLauncher::showAd(show == JNI_TRUE); }
HOOK(void, showCenterAd)(JNIEnv*, jclass, jboolean show) { NativeLauncher::showCenterAd(show == JNI_TRUE); }
HOOK(void, showInterAd)(JNIEnv*, jclass, jboolean show) { NativeLauncher::showInterAd(show == JNI_TRUE); }
HOOK(void, openUri)(JNIEnv* env, jclass, jstring uri) { NativeLauncher::openUri(toUtf8(env, uri)); }
// The game's side of openUri with exact bytes (for addresses Java cannot hold, like bad UTF-8).
HOOK(void, openUriBytes)(JNIEnv* env, jclass, jbyteArray uri) {
    std::string s(static_cast<size_t>(env->GetArrayLength(uri)), '\0');
    env->GetByteArrayRegion(uri, 0, static_cast<jsize>(s.size()), reinterpret_cast<jbyte*>(s.data()));
    NativeLauncher::openUri(s);
}

// Points the host bridge at other classes (null: back to the app's own).
HOOK(void, useClasses)(JNIEnv* env, jclass, jstring activity, jstring helper) {
    if (!activity) {
        yomineko::HostBridge::install(yomineko::jni::hostBridge());
        g_otherBridge.reset();
        return;
    }
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    auto next = std::make_unique<yomineko::jni::JniHostBridge>(vm, toUtf8(env, activity), toUtf8(env, helper));
    yomineko::HostBridge::install(next.get());
    g_otherBridge = std::move(next);
}

// Every host call, n times over, inside this one native frame: a leaked local reference
// per call would pass the frame's capacity many times over, which -Xcheck:jni reports.
HOOK(jint, repeatCalls)(JNIEnv*, jclass, jint n) {
    jint done = 0;
    for (jint i = 0; i < n; ++i) {
        NativeLauncher::appId();
        NativeLauncher::version();
        NativeLauncher::showAd(true);
        NativeLauncher::showCenterAd(false);
        NativeLauncher::showInterAd(true);
        NativeLauncher::openUri("market://details?id=jp.orvik.yomineko");
        ++done;
        if (g_log) g_log->lines.clear();
    }
    return done;
}

// The game's side of a file out: what the host said (where it went), or null when it failed.
HOOK(jstring, offerFile)(JNIEnv* env, jclass, jstring name, jbyteArray data) {
    std::string bytes(static_cast<size_t>(env->GetArrayLength(data)), '\0');
    env->GetByteArrayRegion(data, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
    std::string where;
    if (!eng::FileExchange::offer(toUtf8(env, name), bytes, where)) return nullptr;
    return toJava(env, where);
}
HOOK(jboolean, canPickFile)(JNIEnv*, jclass) { return eng::FileExchange::canPick() ? JNI_TRUE : JNI_FALSE; }
HOOK(void, pickFile)(JNIEnv*, jclass) { eng::FileExchange::pick(); }

namespace {
std::string g_received;
}
// Files brought in from now on are kept as "name|bytes" (taken by receivedFile); false:
// nobody takes files.
HOOK(void, takeFiles)(JNIEnv*, jclass, jboolean on) {
    if (on == JNI_TRUE) eng::FileExchange::setReceiver([](const std::string& n, const std::string& b) { g_received = n + "|" + b; });
    else eng::FileExchange::setReceiver(nullptr);
}
HOOK(jbyteArray, receivedFile)(JNIEnv* env, jclass) {
    jbyteArray out = bytes(env, g_received);
    g_received.clear();
    return out;
}
