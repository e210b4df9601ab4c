#pragma once

namespace yomineko {
class AppDelegate;
}

namespace yomineko::jni {

class JniHostBridge;

// Host class paths of the phone app, in JNI form.
inline constexpr const char* kHostActivityClass = "jp/orvik/yomineko/HostActivity";
inline constexpr const char* kHostHelperClass = "jp/orvik/yomineko/HostHelper";

// What the native initialisation made: the process-wide application object and the host
// bridge. Null before the first HostActivity.nativeInit(); they live until the process ends.
AppDelegate* application();
JniHostBridge* hostBridge();

} // namespace yomineko::jni
