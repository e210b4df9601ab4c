/*
 * Turns a font name into a file path by asking fontconfig for its best match; the system and
 * fallback requests share one helper, which gives an empty path on failure.
 */
#include "engine/render/fontconfig/FontconfigFontLocator.h"

#include <cstdlib>

#include <fontconfig/fontconfig.h>

namespace eng {

namespace {

constexpr const char* kFallbackPattern = "Droid Sans Fallback:lang=ja";

std::string fontconfigMatch(const std::string& pattern) {
    if (!FcInit()) return {};
    // Fontconfig keeps its caches until FcFini; release them when the process ends.
    static const bool finiAtExit = [] { return std::atexit([] { FcFini(); }) == 0; }();
    (void)finiAtExit;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return {};
    // FcFontMatch expects a pattern that has been through both substitutions: the configuration's
    // rules first, then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::string path;
    if (match) {
        // The string belongs to match, so it is copied into path before the pattern is destroyed.
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return path;
}

} // namespace

// The name is parsed as a pattern, so it may carry properties, as kFallbackPattern does.
std::string FontconfigFontLocator::systemFont(const std::string& family) { return fontconfigMatch(family); }

std::string FontconfigFontLocator::fallbackFont() { return fontconfigMatch(kFallbackPattern); }

std::unique_ptr<FontLocator> makePlatformFontLocator() { return std::make_unique<FontconfigFontLocator>(); }

} // namespace eng
