/*
 * Turns the game's host requests into calls of static Java methods. Each request gets the current
 * thread's JNIEnv, finds the class and then the method by name, makes the call and clears what
 * Java threw; a step that yields null ends the request early. The text and flag requests share
 * callText and callFlag on the activity class, while openUri goes through the same steps itself on
 * the helper class with a string argument. Nothing found is cached between calls.
 */
#include "hosts/jni/JniHostBridge.h"

#include "engine/base/Log.h"
#include "hosts/jni/JniString.h"

namespace yomineko::jni {
namespace {

constexpr const char* kTag = "jni";
// These descriptors must match the Java declarations exactly. Otherwise GetStaticMethodID finds no
// method and the request is dropped.
constexpr const char* kTextSignature = "()Ljava/lang/String;";
constexpr const char* kFlagSignature = "(Z)V";
constexpr const char* kUriSignature = "(Ljava/lang/String;)V";

// A local reference that is deleted when the scope ends, whatever path leaves it.
class LocalRef {
public:
    // Takes over the reference, which may be null; callers test the object before using it.
    LocalRef(JNIEnv* env, jobject ref) : env_(env), ref_(ref) {}
    ~LocalRef() {
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    // A copy would delete the same local reference a second time.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    JNIEnv* env_;
    jobject ref_;
};

// The class, or null with the NoClassDefFoundError cleared.
jclass findClass(JNIEnv* env, const std::string& name) {
    jclass cls = env->FindClass(name.c_str());
    // A failed lookup leaves an exception pending, and most JNI functions must not be called in
    // that state.
    if (!cls && env->ExceptionCheck()) env->ExceptionClear();
    return cls;
}

// The static method, or null with the NoSuchMethodError cleared.
jmethodID findStatic(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    jmethodID m = env->GetStaticMethodID(cls, name, signature);
    if (!m && env->ExceptionCheck()) env->ExceptionClear();
    return m;
}

// After a call into Java: a thrown exception must not reach the game's next JNI call.
void clearThrown(JNIEnv* env, const char* method) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        eng::logTagged(kTag, "host method %s threw; ignored", method);
    }
}

} // namespace

JniHostBridge::JniHostBridge(JavaVM* vm, std::string activityClass, std::string helperClass)
    : vm_(vm), activityClass_(std::move(activityClass)), helperClass_(std::move(helperClass)) {}

JNIEnv* JniHostBridge::env() {
    if (!vm_) return nullptr;
    void* env = nullptr;
    // A JNIEnv belongs to one thread, so it is asked for on each request and not stored.
    // JNI_EDETACHED means this thread is unknown to the VM and has to be attached first.
    jint rc = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (rc == JNI_EDETACHED) {
        // Host calls come from the game's main thread, which the host normally runs in Java.
        JNIEnv* attached = nullptr;
        if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) return nullptr;
        return attached;
    }
    return rc == JNI_OK ? static_cast<JNIEnv*>(env) : nullptr;
}

// The result says whether the method was called, not whether it gave a text: a null string still
// yields true with out empty.
bool JniHostBridge::callText(const char* method, std::string& out) {
    // Cleared before the first early return, so a failed request cannot leave an old value in out.
    out.clear();
    JNIEnv* e = env();
    if (!e) return false;
    LocalRef cls(e, findClass(e, activityClass_));
    if (!cls) return false;
    jmethodID m = findStatic(e, static_cast<jclass>(cls.get()), method, kTextSignature);
    if (!m) return false;
    LocalRef text(e, e->CallStaticObjectMethod(static_cast<jclass>(cls.get()), m));
    // Must come before toUtf8, which makes JNI calls of its own.
    clearThrown(e, method);
    out = toUtf8(e, static_cast<jstring>(text.get()));
    return true;
}

void JniHostBridge::callFlag(const char* method, bool flag) {
    JNIEnv* e = env();
    if (!e) return;
    LocalRef cls(e, findClass(e, activityClass_));
    if (!cls) return;
    jmethodID m = findStatic(e, static_cast<jclass>(cls.get()), method, kFlagSignature);
    if (!m) return;
    // The argument passes through C varargs, which check no types, so it is cast to the type that
    // Z in the descriptor stands for.
    e->CallStaticVoidMethod(static_cast<jclass>(cls.get()), m, static_cast<jboolean>(flag ? JNI_TRUE : JNI_FALSE));
    clearThrown(e, method);
}

// The Java methods are found by these strings. Renaming one on the Java side still compiles but
// makes the request do nothing.
bool JniHostBridge::getAppId(std::string& out) { return callText("getAppId", out); }
bool JniHostBridge::getAppVersion(std::string& out) { return callText("getAppVersion", out); }
void JniHostBridge::showAd(bool show) { callFlag("showAd", show); }
void JniHostBridge::showCenterAd(bool show) { callFlag("showCenterAd", show); }
void JniHostBridge::showInterAd(bool show) { callFlag("showInterAd", show); }

// True means the Java method was invoked; an exception thrown inside it is logged and still gives
// true.
bool JniHostBridge::openUri(const std::string& uri) {
    JNIEnv* e = env();
    if (!e) return false;
    LocalRef cls(e, findClass(e, helperClass_));
    if (!cls) return false;
    jmethodID m = findStatic(e, static_cast<jclass>(cls.get()), "openUri", kUriSignature);
    if (!m) return false;
    // toJava returns a new local reference, so it needs an owner here like the class does.
    LocalRef text(e, toJava(e, uri));
    if (!text) return false;
    e->CallStaticVoidMethod(static_cast<jclass>(cls.get()), m, static_cast<jstring>(text.get()));
    clearThrown(e, "openUri");
    return true;
}

} // namespace yomineko::jni
