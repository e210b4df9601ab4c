#pragma once

#include <optional>
#include <string>

namespace yomineko {

// Where the window stood and how big it was when the game last closed, in window units
// (not pixels), kept as "window.json" beside the progress store.
struct WindowPlacement {
    int x = 0, y = 0;
    int width = 0, height = 0;

    // Nothing when the file is missing or does not hold four sane whole numbers (sizes of
    // 64..16384, places within +-32768): a damaged file only loses the remembered place.
    static std::optional<WindowPlacement> load(const std::string& path);
    // Written whole to a temporary file and renamed over the old one; false (logged) on failure.
    bool save(const std::string& path) const;
};

} // namespace yomineko
