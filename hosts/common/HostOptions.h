#pragma once

#include <optional>
#include <string>

namespace yomineko::host {

struct FrameSize {
    int width = 0, height = 0; // pixels
};

// "WxH" with positive whole numbers of pixels (at most 16384 each); nothing otherwise.
std::optional<FrameSize> parseFrameSize(const std::string& text);

// The resource tree to load: the given folder when not empty, else the one found from the
// program's own place: <prefix>/share/yomineko when installed, build/resources in the build
// tree, or "resources" beside it. "" when none exists.
std::string findResourceDir(const std::string& given, const char* argv0);

// "ja", "en" or "zh" are taken as they are; anything else gives nothing.
std::optional<std::string> normaliseLanguage(const std::string& code);

} // namespace yomineko::host
