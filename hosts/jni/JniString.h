#pragma once

#include <jni.h>

#include <string>

namespace yomineko::jni {

// Java strings are UTF-16; JNI's "UTF" functions speak modified UTF-8 (NUL as two bytes,
// characters beyond the BMP as two three-byte halves), which is not the UTF-8 the game uses.
// These convert through UTF-16 instead. Broken sequences become U+FFFD.

// Standard UTF-8 of a Java string; "" for null. Creates no local reference.
std::string toUtf8(JNIEnv* env, jstring text);
// A new local reference to a Java string, or null (exception cleared) when memory runs out.
jstring toJava(JNIEnv* env, const std::string& utf8);

std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const std::u16string& utf16);

} // namespace yomineko::jni
