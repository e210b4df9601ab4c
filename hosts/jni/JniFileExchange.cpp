/*
 * Passes files between the game and the phone by calling static Java methods of a helper class.
 * Each public call takes the same path: a JNIEnv for the current thread, the class, the method,
 * the call itself, then clearing of any Java exception and release of the local references.
 * Classes and methods are looked up afresh every time, and a failed lookup ends the call with its
 * failure result.
 */
#include "hosts/jni/JniFileExchange.h"

#include "engine/base/Log.h"
#include "hosts/jni/JniString.h"

namespace yomineko::jni {
namespace {

constexpr const char* kTag = "jni";
// Must match the Java declaration exactly, return type included, or the lookup finds nothing.
constexpr const char* kOfferSignature = "(Ljava/lang/String;[B)Ljava/lang/String;";
constexpr const char* kCanPickSignature = "()Z";
constexpr const char* kPickSignature = "()V";

// The static method of cls, or null with the lookup's error cleared.
jmethodID findStatic(JNIEnv* e, jclass cls, const char* name, const char* signature) {
    jmethodID m = e->GetStaticMethodID(cls, name, signature);
    // A failed lookup leaves a Java error pending, and few JNI functions may be called until it is
    // cleared.
    if (!m && e->ExceptionCheck()) e->ExceptionClear();
    return m;
}

jclass findClass(JNIEnv* e, const std::string& name) {
    jclass cls = e->FindClass(name.c_str());
    if (!cls && e->ExceptionCheck()) e->ExceptionClear();
    return cls;
}

// True means the Java call threw and its return value must not be used.
bool clearThrown(JNIEnv* e, const char* method) {
    if (!e->ExceptionCheck()) return false;
    e->ExceptionClear();
    eng::logTagged(kTag, "host method %s threw; ignored", method);
    return true;
}

} // namespace

JNIEnv* JniFileExchange::env() const {
    if (!vm_) return nullptr;
    void* e = nullptr;
    // A thread the Java VM does not know yet is attached here, since a JNIEnv is valid only on its
    // own thread.
    if (vm_->GetEnv(&e, JNI_VERSION_1_6) == JNI_EDETACHED) {
        JNIEnv* attached = nullptr;
        return vm_->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) == JNI_OK ? attached : nullptr;
    }
    return static_cast<JNIEnv*>(e);
}

bool JniFileExchange::offer(const std::string& name, const std::string& bytes, std::string& where) {
    where = "this phone cannot save files";
    JNIEnv* e = env();
    if (!e) return false;
    jclass cls = findClass(e, helperClass_);
    if (!cls) return false;
    bool ok = false;
    if (jmethodID m = findStatic(e, cls, "offerFile", kOfferSignature)) {
        jstring jname = toJava(e, name);
        jbyteArray data = e->NewByteArray(static_cast<jsize>(bytes.size()));
        if (jname && data) {
            e->SetByteArrayRegion(data, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
            auto said = static_cast<jstring>(e->CallStaticObjectMethod(cls, m, jname, data));
            // The exception check comes first because toUtf8 makes JNI calls of its own. After a
            // throw or a null reply, where keeps the failure text set at the top.
            if (!clearThrown(e, "offerFile") && said) {
                where = toUtf8(e, said);
                ok = true;
            }
            if (said) e->DeleteLocalRef(said);
        } else if (e->ExceptionCheck()) {
            // Reached when the name or the array could not be made; this clears the out-of-memory
            // error NewByteArray may have left.
            e->ExceptionClear();
        }
        if (jname) e->DeleteLocalRef(jname);
        if (data) e->DeleteLocalRef(data);
    }
    e->DeleteLocalRef(cls);
    return ok;
}

bool JniFileExchange::canPick() const {
    JNIEnv* e = env();
    if (!e) return false;
    jclass cls = findClass(e, helperClass_);
    if (!cls) return false;
    bool can = false;
    if (jmethodID m = findStatic(e, cls, "canPickFile", kCanPickSignature)) {
        const jboolean r = e->CallStaticBooleanMethod(cls, m);
        // The result counts only if nothing was thrown, so an exception reads as "no picker".
        can = !clearThrown(e, "canPickFile") && r == JNI_TRUE;
    }
    e->DeleteLocalRef(cls);
    return can;
}

void JniFileExchange::pick() {
    JNIEnv* e = env();
    if (!e) return;
    jclass cls = findClass(e, helperClass_);
    if (!cls) return;
    if (jmethodID m = findStatic(e, cls, "pickFile", kPickSignature)) {
        e->CallStaticVoidMethod(cls, m);
        clearThrown(e, "pickFile");
    }
    e->DeleteLocalRef(cls);
}

} // namespace yomineko::jni
