#pragma once

#include <algorithm>

namespace yomineko::web {

// A rectangle of canvas pixels, y down from the canvas's top-left corner.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the game draws on a canvas of the given pixel size. Portrait shapes up to a tablet's
// 3:4 are the screens the game lays itself out for: it takes the whole canvas. Anything wider
// (a phone or tablet turned to landscape, a desktop window) gets a centred 2:3 rectangle of
// the full height: exactly the design area, so whatever a scene laid out for any portrait
// screen is still whole, and turning back gives the first layout again.
inline PixelRect gameFrame(int canvasWidth, int canvasHeight) {
    const int w = std::max(0, canvasWidth), h = std::max(0, canvasHeight);
    if (w == 0 || h == 0 || static_cast<long long>(w) * 4 <= static_cast<long long>(h) * 3) return {0, 0, w, h};
    const int frameWidth = std::min(w, static_cast<int>((static_cast<long long>(h) * 2 + 1) / 3));
    return {(w - frameWidth) / 2, 0, frameWidth, h};
}

} // namespace yomineko::web
