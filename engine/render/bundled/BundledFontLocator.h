#pragma once

#include <string>

#include "engine/render/FontLocator.h"

namespace eng {

// Faces shipped with the game in place of system fonts: a browser has none to ask for. One
// face stands for every system family, another behind every font for what it lacks (the web
// build cuts both to the characters the game can show). Both are resource names, found
// through the search paths.
class BundledFontLocator : public FontLocator {
public:
    // The resources the web build writes: what the desktop's fontconfig picks for the game's
    // system family on Debian, and its Japanese fallback.
    static constexpr const char* kSystemFace = "fonts/system/DejaVuSans.ttf";
    static constexpr const char* kFallbackFace = "fonts/system/DroidSansFallback.ttf";

    explicit BundledFontLocator(std::string systemFace = kSystemFace, std::string fallbackFace = kFallbackFace)
        : systemFace_(std::move(systemFace)), fallbackFace_(std::move(fallbackFace)) {}
    std::string systemFont(const std::string& family) override;
    std::string fallbackFont() override;

private:
    std::string systemFace_, fallbackFace_;
};

} // namespace eng
