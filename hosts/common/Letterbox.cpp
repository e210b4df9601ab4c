/*
 * Fits a frame of a limited shape into a window by keeping one side whole and shortening the other
 * around the centre.
 */
#include "hosts/common/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace yomineko::host {
namespace {
constexpr double kWidest = 3.0 / 4.0; // width / height
constexpr double kTallest = 9.0 / 21.0;
} // namespace

FrameRect letterbox(int windowWidth, int windowHeight, double shape) {
    FrameRect r{0, 0, windowWidth, windowHeight};
    if (windowWidth <= 0 || windowHeight <= 0 || !(shape > 0.0) || !std::isfinite(shape)) return r;
    shape = std::clamp(shape, kTallest, kWidest);
    const double window = static_cast<double>(windowWidth) / windowHeight;
    // For 1920x1080 and shape 0.5625 the window is wider (1.78), so the width is 607.5 rounded to
    // 608 and x is 656.
    if (window > shape) {
        r.width = std::max(1, static_cast<int>(std::lround(windowHeight * shape)));
        r.x = (windowWidth - r.width) / 2;
    } else {
        r.height = std::max(1, static_cast<int>(std::lround(windowWidth / shape)));
        r.y = (windowHeight - r.height) / 2;
    }
    return r;
}

} // namespace yomineko::host
