#pragma once

namespace eng {
class Node;
class Sprite;
} // namespace eng

namespace yomineko {

// The clouds that drift across the sky of the drill menu and the quiz: one of three
// pictures, from a little right of where it starts to off the left edge, then gone.
inline constexpr const char* kCloudFormat = "cloud%d.png";   // 1 to kCloudKinds
inline constexpr int kCloudKinds = 3;

// How a scene's sky holds its clouds (points, seconds).
struct CloudSky {
    int dropRange;     // a cloud flies rand() % dropRange under the sky's top
    float topShift;    // added to that height (the quiz's screen class offset)
    int z;
};

// Adds a cloud to parent starting x points from the left (it enters 100 points right of
// it) under top, and sends it off: 100 s to 100 points left of the origin, then removed.
// Draws twice on the random seam: the picture, then the drop.
eng::Sprite* addDriftingCloud(eng::Node* parent, int x, float top, const CloudSky& sky);

// A new sky: three clouds at random starting points (0-699).
void addStartingClouds(eng::Node* parent, float top, const CloudSky& sky);
// Once a frame: one chance in 2000 of a new cloud entering at the right edge (x = width).
void maybeAddCloud(eng::Node* parent, int width, float top, const CloudSky& sky);

} // namespace yomineko
