#pragma once

#include <cstddef>
#include <string>

namespace eng {

// Where the first byte lies that makes text not well-formed UTF-8 (an overlong form, a
// surrogate, a sequence cut short, a byte no sequence starts with), or npos when it is.
size_t firstInvalidUtf8(const char* text, size_t size);
inline size_t firstInvalidUtf8(const std::string& text) { return firstInvalidUtf8(text.data(), text.size()); }
inline bool isUtf8(const std::string& text) { return firstInvalidUtf8(text) == std::string::npos; }

} // namespace eng
