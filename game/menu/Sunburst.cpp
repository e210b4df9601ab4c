#include "game/menu/Sunburst.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/Create.h"
#include "engine/render/Quad.h"
#include "engine/render/Renderer.h"

namespace yomineko {
namespace {

// In the node's points, centre (120, 120).
constexpr float kSize = 240.f;
constexpr int kRays = 16;
constexpr float kRayHalfTurn = 0.0870f; // half a ray's width as an angle (radians): about 5 degrees
// The rays' colour from the centre out, as radius (a share of kFadeRadius), colour, alpha;
// past the last stop they are clear. The whole of it at kRayOpacity.
constexpr float kFadeRadius = 118.f;
struct RayStop {
    float at;
    eng::Color3B color;
    float alpha;
    int bands; // bands of one colour from the stop before up to this one
};
constexpr RayStop kRayStops[] = {
    {0.0f, eng::Color3B(0xff, 0xf6, 0xc0), 1.0f, 0},
    {0.7f, eng::Color3B(0xff, 0xd8, 0x6a), 0.8f, 6},
    {1.0f, eng::Color3B(0xff, 0xd8, 0x6a), 0.0f, 14},
};
// The first band stops here, under the glow and the item: its far edge meets the next band's
// near edge in a bend, where a seam may show.
constexpr float kCentreBand = 20.f;
constexpr float kRayOpacity = 0.55f;
// The glow over the rays' meeting point.
constexpr float kGlowRadius = 40.f;
constexpr eng::Color3B kGlowColor(0xff, 0xf8, 0xd8);
constexpr float kGlowOpacity = 0.7f;
constexpr int kGlowSlices = 32; // two slices a quad

constexpr float kTwoPi = 6.28318530717958647692f;

eng::QuadVertex vertexAt(const eng::AffineTransform& world, float angle, float radius, const eng::Color4B& c) {
    eng::QuadVertex v;
    v.position = world.apply(eng::Vec2(kSize / 2.f + radius * std::cos(angle), kSize / 2.f + radius * std::sin(angle)));
    v.color = c;
    return v;
}

// The rays' colour at a radius (points), at the given opacity.
eng::Color4B rayColorAt(float radius, float opacity) {
    const float share = radius / kFadeRadius;
    for (size_t s = 1; s < std::size(kRayStops); ++s) {
        const RayStop& in = kRayStops[s - 1];
        const RayStop& out = kRayStops[s];
        if (share > out.at && s + 1 < std::size(kRayStops)) continue;
        const float t = std::clamp((share - in.at) / (out.at - in.at), 0.f, 1.f);
        auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
        return eng::Color4B(mix(in.color.r, out.color.r), mix(in.color.g, out.color.g), mix(in.color.b, out.color.b),
                            eng::unitToByte((in.alpha + (out.alpha - in.alpha) * t) * kRayOpacity * opacity));
    }
    return eng::Color4B(0, 0, 0, 0);
}

} // namespace

Sunburst* Sunburst::create() { return eng::createInitialised(new Sunburst(), &Sunburst::init); }

bool Sunburst::init() {
    if (!Node::init()) return false;
    setContentSize(eng::Size(kSize, kSize));
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return true;
}

void Sunburst::draw(eng::Renderer& renderer, const eng::AffineTransform& world, float opacity) {
    if (opacity <= 0.f) return;
    // Each ray a strip of bands, one colour each: SDL's software renderer fills a triangle
    // of one colour about twice as fast as one whose colour it blends pixel by pixel, and the
    // bands are fine enough not to show. The band at the centre is the triangle centre, left,
    // middle, right (a quad with two corners in one place is dropped by that renderer).
    const float toMiddle = std::cos(kRayHalfTurn); // the middle of a chord across the ray
    for (int ray = 0; ray < kRays; ++ray) {
        const float mid = kTwoPi * static_cast<float>(ray) / kRays;
        const float left = mid - kRayHalfTurn, right = mid + kRayHalfTurn;
        const eng::Color4B centre = rayColorAt(kCentreBand / 2.f, opacity);
        const eng::QuadVertex tip[4] = {vertexAt(world, mid, 0.f, centre), vertexAt(world, left, kCentreBand, centre),
                                        vertexAt(world, mid, kCentreBand * toMiddle, centre),
                                        vertexAt(world, right, kCentreBand, centre)};
        renderer.addQuad(nullptr, tip);
        float from = kCentreBand;
        for (size_t s = 1; s < std::size(kRayStops); ++s) {
            const float to = kRayStops[s].at * kFadeRadius;
            const int bands = kRayStops[s].bands;
            for (int b = 0; b < bands && to > from; ++b) {
                const float r0 = from + (to - from) * static_cast<float>(b) / bands;
                const float r1 = from + (to - from) * static_cast<float>(b + 1) / bands;
                const eng::Color4B c = rayColorAt((r0 + r1) / 2.f, opacity);
                if (c.a == 0) continue;
                const eng::QuadVertex q[4] = {vertexAt(world, left, r0, c), vertexAt(world, left, r1, c),
                                              vertexAt(world, right, r1, c), vertexAt(world, right, r0, c)};
                renderer.addQuad(nullptr, q);
            }
            from = std::max(from, to);
        }
    }
    // The glow: a fan of quads, each the centre and three points of the rim.
    const eng::Color4B glow(kGlowColor.r, kGlowColor.g, kGlowColor.b, eng::unitToByte(kGlowOpacity * opacity));
    for (int slice = 0; slice < kGlowSlices; slice += 2) {
        eng::QuadVertex q[4];
        q[0] = vertexAt(world, 0.f, 0.f, glow);
        for (int k = 0; k < 3; ++k)
            q[k + 1] = vertexAt(world, kTwoPi * static_cast<float>(slice + k) / kGlowSlices, kGlowRadius, glow);
        renderer.addQuad(nullptr, q);
    }
}

} // namespace yomineko
