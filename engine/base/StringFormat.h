#pragma once

#include <cstdarg>
#include <string>

namespace eng {

// printf into a std::string, any length.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The va_list form, for other printf-style entry points (the log).
std::string formatV(const char* fmt, va_list args);

} // namespace eng
