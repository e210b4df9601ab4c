// The library's entry points for the phone host.
#include "hosts/jni/NativeApp.h"

#include <jni.h>

#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/Calendar.h"
#include "engine/platform/FileExchange.h"
#include "engine/platform/desktop/LocalCalendar.h"
#include "game/app/AppDelegate.h"
#include "hosts/jni/JniFileExchange.h"
#include "hosts/jni/JniHostBridge.h"
#include "hosts/jni/JniString.h"

namespace yomineko::jni {
namespace {

JavaVM* g_vm = nullptr;
// Process-wide owners: a second initialisation replaces the application object.
std::unique_ptr<AppDelegate> g_application;
std::unique_ptr<JniHostBridge> g_bridge;

} // namespace

AppDelegate* application() { return g_application.get(); }
JniHostBridge* hostBridge() { return g_bridge.get(); }

} // namespace yomineko::jni

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    yomineko::jni::g_vm = vm;
    return JNI_VERSION_1_6;
}

// HostActivity.nativeInit(): called once the library is loaded, before any engine event.
extern "C" JNIEXPORT void JNICALL Java_jp_orvik_yomineko_HostActivity_nativeInit(JNIEnv* env, jclass) {
    using namespace yomineko::jni;
    eng::logTagged("main", "nativeInit");
    if (!g_vm) env->GetJavaVM(&g_vm);
    if (!g_bridge) {
        g_bridge = std::make_unique<JniHostBridge>(g_vm, kHostActivityClass, kHostHelperClass);
        yomineko::HostBridge::install(g_bridge.get());
    }
    // The phone's local date, as the desktop reads it (misses come due by it, the parents'
    // chart counts by it).
    eng::Calendar::install(std::make_unique<eng::LocalCalendar>());
    // Progress files out (the share sheet) and in (the document picker), through the helper.
    eng::FileExchange::install(std::make_unique<JniFileExchange>(g_vm, kHostHelperClass));
    // The earlier object goes first: there is only ever one live application.
    g_application.reset();
    g_application = std::make_unique<yomineko::AppDelegate>();
}

// HostActivity.nativeDeliverFile(name, bytes): a file the player picked, for whatever on
// screen takes files (the parents' area); ignored with a log line when nothing does.
extern "C" JNIEXPORT void JNICALL Java_jp_orvik_yomineko_HostActivity_nativeDeliverFile(JNIEnv* env, jclass, jstring name,
                                                                                        jbyteArray bytes) {
    std::string data;
    if (bytes) {
        data.resize(static_cast<size_t>(env->GetArrayLength(bytes)));
        if (!data.empty()) env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(data.size()), reinterpret_cast<jbyte*>(data.data()));
    }
    eng::FileExchange::deliver(yomineko::jni::toUtf8(env, name), data);
}
