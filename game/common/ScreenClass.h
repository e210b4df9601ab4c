#pragma once

#include <algorithm>

namespace yomineko {

// Layout class of a screen by its visible height (points), the value saved as "not568":
// 0 from 568 up, 2 from 526 up to 568, 1 below 526. The shorter the screen, the more its
// top and bottom rows move in (points).
struct ScreenClass {
    int value;
    float topOffset;
    float bottomOffset;
};

// Tallest first: the first class whose height bound the visible height reaches applies.
struct ScreenClassBound {
    float minHeight;
    ScreenClass screenClass;
};
inline constexpr ScreenClassBound kScreenClassBounds[] = {
    {568.f, {0, 0.f, 0.f}},
    {526.f, {2, 22.f, 10.f}},
    {0.f, {1, 44.f, 20.f}},
};

// Below this visible width (points) screens use their narrow layouts.
inline constexpr float kNarrowScreenWidth = 250.f;

constexpr ScreenClass screenClassOf(float visibleHeight) {
    for (const ScreenClassBound& bound : kScreenClassBounds)
        if (visibleHeight >= bound.minHeight) return bound.screenClass;
    return kScreenClassBounds[2].screenClass;  // no height at all (negative, NaN): the shortest
}

constexpr bool isNarrowScreen(float visibleWidth) { return visibleWidth < kNarrowScreenWidth; }

// The given x (points), moved as little as needed for a node of this width to lie wholly
// inside the visible strip that starts at left. Layout x values that leave out the visible
// origin would cut buttons at the edges of screens narrower than the design.
inline float insideVisible(float x, float width, float left, float visibleWidth) {
    if (width >= visibleWidth) return left + visibleWidth / 2;
    return std::clamp(x, left + width / 2, left + visibleWidth - width / 2);
}

} // namespace yomineko
