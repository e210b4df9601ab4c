#pragma once

#include <memory>
#include <string>

namespace eng {

// Finds font files that are not resources of the game: a system font family by name and the
// face behind every font for characters it lacks. The desktop asks fontconfig; a browser has
// no system fonts and gets one bundled face for both. Called on the main thread; the files
// must stay where they are while the process runs.
class FontLocator {
public:
    virtual ~FontLocator() = default;

    // The locator in use: the one installed, else the platform's own (fontconfig on the
    // desktop, the bundled face in a browser).
    static FontLocator& get();
    // Takes ownership; null puts back the platform's own.
    static void install(std::unique_ptr<FontLocator> locator);

    // File of the family ("Droid Sans"), or "" when the platform has none by that name.
    virtual std::string systemFont(const std::string& family) = 0;
    // File of a face that covers Japanese, or "" when there is none.
    virtual std::string fallbackFont() = 0;
};

// Defined by the one platform backend this build compiles (fontconfig/ or bundled/).
std::unique_ptr<FontLocator> makePlatformFontLocator();

} // namespace eng
