/*
 * Edits names held as UTF-8 bytes: typed text goes through charAt one character at a time, so only
 * whole characters are added and the limit counts characters, not bytes.
 */
#include "game/family/ChildName.h"

namespace yomineko {

namespace {
// Length of the valid, printable UTF-8 character at s[i], or 0 when it is not one.
size_t charAt(const std::string& s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return (b >= 0x20 && b != 0x7F) ? 1 : 0;
    size_t n = 0;
    char32_t cp = 0;
    if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07;
    else return 0;
    // Refuses a sequence cut short by the end of the string before the loop would read past it.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates, beyond Unicode, C1 controls and line/paragraph separators.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length: C0 80 decodes to 0 with n = 2, below 0x80, so it is refused.
    if (cp < kMin[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    if (cp < 0xA0 || cp == 0x2028 || cp == 0x2029) return 0;
    return n;
}

size_t charCount(const std::string& s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++count;
    return count;
}
} // namespace

std::string appendToName(const std::string& name, const std::string& typed) {
    std::string out = name;
    size_t count = charCount(out);
    for (size_t i = 0; i < typed.size() && count < kChildNameMaxChars;) {
        const size_t n = charAt(typed, i);
        if (n == 0) {
            // A bad byte costs only itself: in E3 41 the E3 is dropped and the A kept.
            ++i;
            continue;
        }
        out.append(typed, i, n);
        ++count;
        i += n;
    }
    return out;
}

std::string eraseLastChar(const std::string& name) {
    // Without this, size() - 1 would wrap round on an empty name.
    if (name.empty()) return name;
    size_t i = name.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) --i;
    return name.substr(0, i);
}

std::string cleanName(const std::string& name) { return appendToName("", name); }

} // namespace yomineko
