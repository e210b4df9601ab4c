// Turned, skewed and shaded quads on the software renderer: every part of the picture lands
// where the quad puts it, also for quads big enough to overflow SDL's triangle filler.
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "RenderTestSupport.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#include "engine/render/sdl/SdlOffscreenSurface.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace {

using rendertest::describe;

// 1080 x 1620 frame over a 320 x 480 design: 3.375 pixels a point.
constexpr int kFrameW = 1080, kFrameH = 1620;
constexpr float kCentreX = 540.f, kCentreY = 810.f;
// Picture of four quarters, 480 x 480 pixels (240 points at content scale 2).
constexpr int kPicturePx = 480;
constexpr eng::Color4B kTopLeft{220, 30, 30, 255}, kTopRight{30, 200, 40, 255};
constexpr eng::Color4B kBottomLeft{30, 60, 220, 255}, kBottomRight{240, 220, 20, 255};
constexpr eng::Color4B kBackground{0, 0, 0, 255};

class RotatedQuad : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kPicturePx, kPicturePx, 32, SDL_PIXELFORMAT_RGBA32);
        const int h = kPicturePx / 2;
        const struct { SDL_Rect r; eng::Color4B c; } quarters[] = {
            {{0, 0, h, h}, kTopLeft}, {{h, 0, h, h}, kTopRight}, {{0, h, h, h}, kBottomLeft}, {{h, h, h, h}, kBottomRight}};
        for (auto& q : quarters) SDL_FillRect(s, &q.r, SDL_MapRGBA(s->format, q.c.r, q.c.g, q.c.b, q.c.a));
        ASSERT_EQ(IMG_SavePNG(s, (root_ + "/quarters.png").c_str()), 0);
        SDL_FreeSurface(s);
    }

    // Expects the quarter colour at picture coordinate (u, v) in 0..1 (v down), mapped to the
    // screen by `toScreen`.
    template <class F>
    void expectQuarters(F toScreen, const std::string& what) {
        const struct { float u, v; eng::Color4B c; } probes[] = {
            {0.25f, 0.25f, kTopLeft},   {0.75f, 0.25f, kTopRight},   {0.25f, 0.75f, kBottomLeft},
            {0.75f, 0.75f, kBottomRight}, {0.1f, 0.1f, kTopLeft},    {0.9f, 0.1f, kTopRight},
            {0.1f, 0.9f, kBottomLeft},  {0.9f, 0.9f, kBottomRight}, {0.4f, 0.6f, kBottomLeft},
            {0.6f, 0.4f, kTopRight}};
        for (auto& p : probes) {
            eng::Vec2 px = toScreen(p.u, p.v);
            int x = static_cast<int>(std::lround(px.x)), y = static_cast<int>(std::lround(px.y));
            if (x < 0 || y < 0 || x >= kFrameW || y >= kFrameH) continue;
            EXPECT_TRUE(near(pixel(x, y), p.c, 16))
                << what << ": picture (" << p.u << ", " << p.v << ") at pixel (" << x << ", " << y << ") is "
                << describe(pixel(x, y));
        }
    }
};

struct Turn {
    float degrees;
    float scaleX, scaleY;
    bool flippedX;
};

class TurnedSprite : public RotatedQuad, public ::testing::WithParamInterface<Turn> {};

// A turned sprite goes through SDL's copy with the angle: exact picture, nothing outside it.
TEST_P(TurnedSprite, PictureLandsWhereTheTurnPutsIt) {
    const Turn t = GetParam();
    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(eng::ColorLayer::create(kBackground, 320, 480));
    eng::Sprite* sprite = eng::Sprite::create("quarters.png");
    sprite->setPosition(160, 240);
    sprite->setScale(t.scaleX, t.scaleY);
    sprite->setRotation(t.degrees);
    sprite->setFlippedX(t.flippedX);
    root->addChild(sprite);
    drawFrame(root.get(), kFrameW, kFrameH);

    // Half sizes in pixels; the engine turns clockwise on screen, as SDL does with y down.
    const float scale = kFrameW / 320.f;
    const float hw = kPicturePx / 2.f / 2.f * t.scaleX * scale, hh = kPicturePx / 2.f / 2.f * t.scaleY * scale;
    const double a = t.degrees * M_PI / 180.0;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    auto toScreen = [&](float u, float v) {
        if (t.flippedX) u = 1.f - u;
        float x = (u - 0.5f) * 2.f * hw, y = (v - 0.5f) * 2.f * hh;
        return eng::Vec2(kCentreX + x * c - y * s, kCentreY + x * s + y * c);
    };
    std::string what = "turned " + std::to_string(t.degrees);
    expectQuarters(toScreen, what);
    // Just past each edge lies the background.
    for (auto [u, v] : {std::pair{0.5f, -0.08f}, {0.5f, 1.08f}, {-0.08f, 0.5f}, {1.08f, 0.5f}}) {
        eng::Vec2 px = toScreen(u, v);
        int x = static_cast<int>(std::lround(px.x)), y = static_cast<int>(std::lround(px.y));
        if (x < 0 || y < 0 || x >= kFrameW || y >= kFrameH) continue;
        EXPECT_TRUE(near(pixel(x, y), kBackground, 16)) << what << ": outside at (" << x << ", " << y << ") is "
                                                        << describe(pixel(x, y));
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, TurnedSprite,
                         ::testing::Values(Turn{30.f, 1.5f, 1.5f, false}, Turn{45.f, 1.5f, 1.5f, false},
                                           Turn{90.f, 1.5f, 1.5f, false}, Turn{30.f, 1.2f, 0.6f, false},
                                           Turn{45.f, 1.5f, 1.5f, true}, Turn{200.f, 1.f, 1.5f, false},
                                           Turn{-60.f, 0.4f, 0.4f, false}),
                         [](const ::testing::TestParamInfo<Turn>& info) {
                             const Turn& t = info.param;
                             std::string n = "deg" + std::to_string(static_cast<int>(std::fabs(t.degrees))) +
                                             (t.degrees < 0 ? "ccw" : "") + "_scale" +
                                             std::to_string(static_cast<int>(t.scaleX * 10)) + "x" +
                                             std::to_string(static_cast<int>(t.scaleY * 10));
                             return t.flippedX ? n + "_flipped" : n;
                         });

// Quads that are no rectangle of one colour stay triangles; large ones must still map the
// whole picture right (SDL 2.26 overflows on big textured triangles unless they are cut).
struct HandQuad {
    const char* name;
    eng::Vec2 corners[4]; // design points: bottom-left, bottom-right, top-right, top-left
    eng::Color4B colours[4];
};

class HandMadeQuad : public RotatedQuad, public ::testing::WithParamInterface<HandQuad> {};

TEST_P(HandMadeQuad, PictureFollowsTheCorners) {
    const HandQuad& q = GetParam();
    surface_.reset(eng::SdlOffscreenSurface::create(kFrameW, kFrameH));
    ASSERT_TRUE(surface_);
    eng::RefPtr<eng::View> view(eng::View::create("t"));
    view->setFrameSize(kFrameW, kFrameH);
    view->setDesignResolutionSize(320, 480, eng::ResolutionPolicy::NoBorder);
    eng::Texture* texture = eng::TextureCache::getInstance().addImage("quarters.png");
    ASSERT_NE(texture, nullptr);
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    eng::QuadVertex corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i].position = q.corners[i];
        corners[i].u = uv[i][0];
        corners[i].v = uv[i][1];
        corners[i].color = q.colours[i];
    }
    eng::Renderer renderer;
    renderer.beginFrame(surface_->getSDLRenderer(), *view);
    renderer.addQuad(texture, corners);
    renderer.endFrame();
    EXPECT_EQ(renderer.getQuadCount(), 1u);

    // Parallelograms: picture (u, v) sits at corner 0 + u * edge 01 + (1 - v) * edge 03.
    eng::Vec2 p0 = view->designToPixel(q.corners[0]);
    eng::Vec2 e1 = view->designToPixel(q.corners[1]) - p0, e3 = view->designToPixel(q.corners[3]) - p0;
    expectQuarters([&](float u, float v) { return p0 + e1 * u + e3 * (1.f - v); }, q.name);
}

constexpr eng::Color4B kWhite{255, 255, 255, 255}, kNearWhite{245, 245, 245, 255};

// Corners of a 360-point square turned 30 degrees about the design centre.
HandQuad turnedSquare(const char* name, eng::Color4B last) {
    HandQuad q{name, {}, {kWhite, kWhite, kWhite, last}};
    const float c = std::cos(30.f * static_cast<float>(M_PI) / 180.f), s = std::sin(30.f * static_cast<float>(M_PI) / 180.f);
    const eng::Vec2 local[4] = {{-180, -180}, {180, -180}, {180, 180}, {-180, 180}};
    for (int i = 0; i < 4; ++i)
        q.corners[i] = eng::Vec2(160 + local[i].x * c + local[i].y * s, 240 - local[i].x * s + local[i].y * c);
    return q;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, HandMadeQuad,
    ::testing::Values(HandQuad{"skewed", {{-40, 20}, {260, 60}, {380, 440}, {80, 400}}, {kWhite, kWhite, kWhite, kWhite}},
                      HandQuad{"skewed and shaded", {{0, 40}, {300, 0}, {340, 420}, {40, 460}},
                               {kWhite, kNearWhite, kWhite, kNearWhite}},
                      turnedSquare("turned, shaded corners", kNearWhite),
                      turnedSquare("turned, one colour", kWhite)),
    [](const ::testing::TestParamInfo<HandQuad>& info) {
        std::string n;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
        return n;
    });

} // namespace
