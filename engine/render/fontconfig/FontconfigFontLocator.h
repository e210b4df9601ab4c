#pragma once

#include "engine/render/FontLocator.h"

namespace eng {

// Fonts of the desktop, matched by fontconfig; the fallback is the best match for
// "Droid Sans Fallback" in Japanese. Answers are not cached here (the label caches per name).
class FontconfigFontLocator : public FontLocator {
public:
    std::string systemFont(const std::string& family) override;
    std::string fallbackFont() override;
};

} // namespace eng
