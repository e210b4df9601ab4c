#pragma once

#include <string>

namespace yomineko {

// Percent-encodes a query value (RFC 3986): every byte except the unreserved letters,
// digits and "-", ".", "_", "~" becomes %XX, so no identifier can change the address.
std::string percentEncode(const std::string& value);

// The info page address: base, then "/app.html?app=%s&ver=%s" with both values encoded.
std::string infoPageAddress(const std::string& base, const std::string& appId, const std::string& version);

} // namespace yomineko
