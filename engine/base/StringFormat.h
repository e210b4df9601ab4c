#pragma once

#include <string>

namespace eng {

// printf into a std::string, any length.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace eng
