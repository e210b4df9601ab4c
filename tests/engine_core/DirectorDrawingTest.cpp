// Director drawing: the frame statistics overlay and the fade through black, checked on
// the pixels of a headless frame; values hosts hand the director that it must refuse.
#include "engine/core/Director.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "EngineFixture.h"
#include "engine/core/FadeTransition.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/SdlOffscreenSurface.h"
#include "engine/scene/ColorLayer.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

constexpr Color4B kGreen(40, 160, 60, 255);
constexpr Color4B kRed(200, 0, 0, 255);
constexpr float kStep = 1.f / 60.f;

bool near(unsigned rgba, Color4B want, int tolerance = 12) {
    const int got[3] = {int(rgba >> 24), int((rgba >> 16) & 255), int((rgba >> 8) & 255)};
    const int exp[3] = {want.r, want.g, want.b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - exp[i]) > tolerance) return false;
    return true;
}

std::string hex(unsigned rgba) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%08x", rgba);
    return buf;
}

// A running scene filled with green, drawn into an offscreen frame of the view's size.
class DirectorDrawing : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        useFrame(640, 960);
        scene->addChild(ColorLayer::create(kGreen, 320, 480));
    }
    void TearDown() override {
        director().setRenderSurface(nullptr);
        EngineTest::TearDown();
        surface.reset();
    }
    void useFrame(int w, int h) {
        view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
        view->setDesignResolutionSize(320.f, 480.f, ResolutionPolicy::NoBorder);
        surface.reset(SdlOffscreenSurface::create(w, h));
        ASSERT_TRUE(surface);
        director().setRenderSurface(surface.get());
    }
    unsigned pixelAt(Vec2 design) const {
        const Vec2 px = view->designToPixel(design);
        return surface->readPixel(static_cast<int>(std::floor(px.x)), static_cast<int>(std::floor(px.y)));
    }
    // Pixels of the scene's colour and bright (text) pixels in the overlay's corner: a
    // 36 x 16 point box just inside the bottom-left of the visible area.
    struct Corner {
        int green = 0, bright = 0, total = 0;
    };
    Corner sampleCorner() const {
        Corner c;
        const Vec2 o = director().getVisibleOrigin();
        for (float y = o.y + 4.5f; y < o.y + 20.f; y += 1.f)
            for (float x = o.x + 4.5f; x < o.x + 40.f; x += 0.5f) {
                const unsigned p = pixelAt(Vec2(x, y));
                ++c.total;
                if (near(p, kGreen)) ++c.green;
                if ((p >> 24) > 180 && ((p >> 16) & 255) > 180 && ((p >> 8) & 255) > 180) ++c.bright;
            }
        return c;
    }
    // One pass of a desktop loop: the measured time, the steps it made up, a frame.
    void pass(float measured, int stepsInPass) {
        director().setMeasuredFrameTime(measured);
        steps(stepsInPass);
        director().drawFrame();
    }
    std::unique_ptr<SdlOffscreenSurface> surface;
};

TEST_F(DirectorDrawing, StatsOffDrawOnlyTheScene) {
    director().drawFrame();
    const Corner c = sampleCorner();
    EXPECT_EQ(c.green, c.total);
    EXPECT_EQ(director().getRenderer()->getQuadCount(), 1u);
    EXPECT_EQ(director().getStatsText(), "");
    director().setMeasuredFrameTime(kStep); // harmless without the overlay
    director().drawFrame();
    EXPECT_EQ(director().getStatsRasterCount(), 0u);
}

struct FrameCase {
    int widthPx, heightPx;
};

class StatsCorner : public DirectorDrawing, public ::testing::WithParamInterface<FrameCase> {};

// Also on a screen cut at the sides, where the design area's own corner is out of sight.
TEST_P(StatsCorner, OverlayCoversTheBottomLeftOfTheVisibleArea) {
    useFrame(GetParam().widthPx, GetParam().heightPx);
    director().setDisplayStats(true);
    director().drawFrame();
    const Corner c = sampleCorner();
    EXPECT_EQ(c.green, 0) << "of " << c.total;
    EXPECT_GT(c.bright, 0);
    const Size vis = director().getVisibleSize();
    const Vec2 o = director().getVisibleOrigin();
    EXPECT_TRUE(near(pixelAt(Vec2(o.x + vis.width - 5, o.y + vis.height - 5)), kGreen));
    EXPECT_TRUE(near(pixelAt(Vec2(o.x + vis.width - 5, o.y + 5)), kGreen));
    // The overlay's quads come on top; its figures are the scene's own.
    EXPECT_GT(director().getRenderer()->getQuadCount(), 1u);
    const std::string text = director().getStatsText();
    EXPECT_NE(text.find("nodes 2"), std::string::npos) << text;
    EXPECT_NE(text.find("quads 1  batches 1"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Director, StatsCorner, ::testing::Values(FrameCase{640, 960}, FrameCase{1080, 1920}),
                         [](const ::testing::TestParamInfo<FrameCase>& i) {
                             return std::to_string(i.param.widthPx) + "x" + std::to_string(i.param.heightPx);
                         });

TEST_F(DirectorDrawing, StatsOffAgainLeavesTheSceneClear) {
    director().setDisplayStats(true);
    director().drawFrame();
    director().setDisplayStats(false);
    director().drawFrame();
    const Corner c = sampleCorner();
    EXPECT_EQ(c.green, c.total);
    EXPECT_EQ(director().getStatsText(), "");
}

TEST_F(DirectorDrawing, OverlayTextIsRasterisedAFewTimesASecondNotEveryFrame) {
    director().setDisplayStats(true);
    // The tree changes every step, so a text made every frame would differ every frame.
    for (int i = 0; i < 60; ++i) {
        scene->addChild(Node::create());
        pass(kStep, 1);
    }
    EXPECT_GE(director().getStatsRasterCount(), 2u); // it does follow the game
    EXPECT_LE(director().getStatsRasterCount(), 3u);
    EXPECT_EQ(director().getStatsText().find("nodes 62"), std::string::npos) << director().getStatsText();
}

struct RateCase {
    const char* name;
    float measured; // seconds the host measured for each pass
    int stepsPerPass;
    int passes; // half a second of passes: one refresh of the text
    const char* fps;
    const char* stepsPerSecond;
};

class StatsRate : public DirectorDrawing, public ::testing::WithParamInterface<RateCase> {};

TEST_P(StatsRate, RatesComeFromTheHostsMeasuredTime) {
    const RateCase& c = GetParam();
    director().setDisplayStats(true);
    director().drawFrame();
    for (int i = 0; i < c.passes; ++i) pass(c.measured, c.stepsPerPass);
    const std::string text = director().getStatsText();
    const std::string want = std::string("fps ") + c.fps + "  steps/s " + c.stepsPerSecond;
    EXPECT_EQ(text.rfind(want, 0), 0u) << text;
    EXPECT_NE(text.find(" ms"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Director, StatsRate,
    ::testing::Values(RateCase{"FullSpeed", kStep, 1, 30, "60.0", "60.0"},
                      RateCase{"SlowFramesCatchingUp", 1.f / 30.f, 2, 15, "30.0", "60.0"},
                      RateCase{"StallingHost", 1.f / 20.f, 1, 10, "20.0", "20.0"},
                      RateCase{"NoHostTime", std::numeric_limits<float>::quiet_NaN(), 1, 30, "--", "--"},
                      RateCase{"NegativeHostTime", -1.f, 1, 30, "--", "--"}),
    [](const ::testing::TestParamInfo<RateCase>& i) { return std::string(i.param.name); });

TEST_F(DirectorDrawing, FadeGoesThroughBlackIntoTheNewScene) {
    Scene* next = Scene::create();
    next->addChild(ColorLayer::create(kRed, 320, 480));
    director().replaceScene(FadeTransition::create(1.f, next));
    struct Moment {
        int stepsDone;
        Color4B centre;
    };
    // Old scene darkens over the first half second, the new one comes out of black after.
    const Moment moments[] = {
        {15, Color4B(20, 80, 30, 255)}, {30, Color4B(0, 0, 0, 255)}, {45, Color4B(100, 0, 0, 255)}, {70, kRed}};
    int done = 0;
    for (const Moment& m : moments) {
        steps(m.stepsDone - done);
        done = m.stepsDone;
        director().drawFrame();
        const unsigned p = pixelAt(Vec2(160, 240));
        EXPECT_TRUE(near(p, m.centre)) << "after " << m.stepsDone << " steps: " << hex(p);
    }
    EXPECT_FALSE(director().isInTransition());
}

TEST_F(DirectorDrawing, HostValuesOutOfRangeAreRefused) {
    const float bad[] = {0.f, -1.f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    director().setAnimationInterval(kStep);
    director().setContentScaleFactor(2.f);
    for (float v : bad) {
        director().setAnimationInterval(v);
        director().setContentScaleFactor(v);
        EXPECT_FLOAT_EQ(director().getAnimationInterval(), kStep) << v;
        EXPECT_FLOAT_EQ(director().getContentScaleFactor(), 2.f) << v;
    }
}

} // namespace
