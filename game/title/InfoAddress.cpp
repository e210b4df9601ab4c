/*
 * Builds the info page's address, running both identifiers through the percent encoder before they
 * go into the query.
 */
#include "game/title/InfoAddress.h"

#include "engine/base/StringFormat.h"

namespace yomineko {

namespace {
constexpr const char* kInfoPathFormat = "/app.html?app=%s&ver=%s";
} // namespace

std::string percentEncode(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        // Plain char may be signed; a byte above 0x7F would then be negative and c >> 4 would
        // index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            // High half first: '/' is 0x2F, so it becomes %2F.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string infoPageAddress(const std::string& base, const std::string& appId, const std::string& version) {
    return base + eng::format(kInfoPathFormat, percentEncode(appId).c_str(), percentEncode(version).c_str());
}

} // namespace yomineko
