#pragma once

#include <cstdint>
#include <string>

namespace eng {

// CRC-32 (the zlib / PNG polynomial) of bytes: catches any damage of a file up to 32 bits
// long and every single changed byte; not a guard against someone who means to change it.
uint32_t crc32Of(const std::string& bytes);

} // namespace eng
