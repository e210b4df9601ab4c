#include "hosts/common/HostOptions.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace yomineko::host {
namespace {

constexpr long kMaxFramePixels = 16384;

std::optional<int> parsePositive(const std::string& s) {
    // Five characters are enough for 16384 and keep strtol far from overflow. Signs and spaces
    // fail the digit check; leading zeros pass, so "00480" gives 480.
    if (s.empty() || s.size() > 5) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v <= 0 || v > kMaxFramePixels) return std::nullopt;
    return static_cast<int>(v);
}

bool isDir(const fs::path& p) {
    // With an error code, an unreadable path counts as no folder instead of throwing.
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

fs::path executableDir(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) self = fs::absolute(argv0, ec);
    return self.parent_path();
}

} // namespace

std::optional<FrameSize> parseFrameSize(const std::string& text) {
    // Splits at the first x, so "10x20x30" fails: "20x30" is not all digits.
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    auto w = parsePositive(text.substr(0, x));
    auto h = parsePositive(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return FrameSize{*w, *h};
}

std::string findResourceDir(const std::string& given, const char* argv0) {
    if (!given.empty()) return isDir(given) ? fs::absolute(given).lexically_normal().string() : std::string();
    // Looked up beside the program, never at a path baked in at build time, so the same
    // binary runs from the build tree and from an installed prefix.
    const fs::path dir = executableDir(argv0);
    const fs::path candidates[] = {
        dir.parent_path() / "share" / "yomineko",     // installed: <prefix>/bin -> <prefix>/share/yomineko
        dir.parent_path().parent_path() / "resources", // build tree: build/hosts/<host> -> build/resources
        dir / "resources",
    };
    for (const fs::path& candidate : candidates) {
        // The tree is recognised by its question data, not just by a folder of that name.
        if (isDir(candidate / "data")) return candidate.lexically_normal().string();
    }
    return {};
}

std::optional<std::string> normaliseLanguage(const std::string& code) {
    if (code == "ja" || code == "en" || code == "zh") return code;
    return std::nullopt;
}

} // namespace yomineko::host
