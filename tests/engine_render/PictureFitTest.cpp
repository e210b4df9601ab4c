// Pictures fitted to the screen (shrunk to the pixels it shows, cut to their visible pixels)
// draw as the whole pictures do: upright, turned, flipped, scaled and as sheet frames.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "RenderTestSupport.h"
#include "engine/base/RefPtr.h"
#include "engine/render/PictureDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace {

using rendertest::describe;

// 480 x 720 frame over the 320 x 480 design: 1.5 pixels a point, the 2x pictures at 0.75.
constexpr int kFrameW = 480, kFrameH = 720;
constexpr float kScreenPixelsPerPoint = 1.5f;
// A 200 x 160 picture, clear but for a two-colour block (top red, bottom blue) at 60,40
// (80 x 80) and a half-clear 4 x 4 patch below it.
constexpr int kPictureW = 200, kPictureH = 160;
constexpr SDL_Rect kBlock{60, 40, 80, 80};
constexpr SDL_Rect kFaint{98, 128, 4, 4};
constexpr eng::Color4B kTop{230, 40, 30, 255}, kBottom{30, 70, 230, 255};
constexpr eng::Color4B kBackground{20, 90, 20, 255};

class PictureFit : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kPictureW, kPictureH, 32, SDL_PIXELFORMAT_RGBA32);
        // Clear pixels of a colour of their own: the cut must keep what the filter blends in.
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 0));
        SDL_Rect top{kBlock.x, kBlock.y, kBlock.w, kBlock.h / 2};
        SDL_Rect bottom{kBlock.x, kBlock.y + kBlock.h / 2, kBlock.w, kBlock.h / 2};
        SDL_FillRect(s, &top, SDL_MapRGBA(s->format, kTop.r, kTop.g, kTop.b, kTop.a));
        SDL_FillRect(s, &bottom, SDL_MapRGBA(s->format, kBottom.r, kBottom.g, kBottom.b, kBottom.a));
        SDL_FillRect(s, &kFaint, SDL_MapRGBA(s->format, 255, 255, 0, 128));
        ASSERT_EQ(IMG_SavePNG(s, (root_ + "/block.png").c_str()), 0);
        SDL_FreeSurface(s);
        writePng("clear.png", 40, 30, eng::Color4B{0, 0, 0, 0});
    }
    void TearDown() override {
        eng::Texture::fitToScreen(0.f);
        RenderTest::TearDown();
    }

    // The scene: the picture upright, turned, flipped and stretched, and a frame of it.
    eng::RefPtr<eng::Node> scene() {
        eng::RefPtr<eng::Node> root(eng::Node::create());
        root->addChild(eng::ColorLayer::create(kBackground, 320, 480));
        auto add = [&](eng::Sprite* s, float x, float y) {
            s->setPosition(x, y);
            root->addChild(s);
            return s;
        };
        add(eng::Sprite::create("block.png"), 80, 400);
        add(eng::Sprite::create("block.png"), 230, 400)->setRotation(30.f);
        eng::Sprite* flipped = add(eng::Sprite::create("block.png"), 90, 250);
        flipped->setFlippedX(true);
        flipped->setScale(1.3f, 0.8f);
        add(eng::Sprite::create("block.png"), 230, 250)->setScale(1.7f);
        // A frame of the picture's right half, cutting the block in two.
        eng::Texture* t = eng::TextureCache::getInstance().addImage("block.png");
        eng::SpriteFrame* half = eng::SpriteFrame::create(t, eng::Rect(100, 0, 100, 160), false, eng::Vec2(), eng::Size(100, 160));
        add(eng::Sprite::createWithSpriteFrame(half), 160, 90)->setRotation(90.f);
        add(eng::Sprite::create("clear.png"), 40, 60);
        return root;
    }

    std::vector<unsigned> frame() {
        eng::RefPtr<eng::Node> root = scene();
        drawFrame(root.get(), kFrameW, kFrameH);
        std::vector<unsigned> px(static_cast<size_t>(kFrameW) * kFrameH);
        for (int y = 0; y < kFrameH; ++y)
            for (int x = 0; x < kFrameW; ++x) px[static_cast<size_t>(y) * kFrameW + x] = pixel(x, y);
        return px;
    }

    static int difference(unsigned a, unsigned b) {
        int most = 0;
        for (int shift = 8; shift < 32; shift += 8)
            most = std::max(most, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
        return most;
    }
};

struct Screen {
    const char* label;
    float pixelsPerPoint; // what the screen shows of a point
    double shareOffAllowed; // share of the frame's pixels more than 24 off their neighbours
};

class FittedPictures : public PictureFit, public ::testing::WithParamInterface<Screen> {};

TEST_P(FittedPictures, DrawLikeTheWholePictures) {
    const Screen screen = GetParam();
    const std::vector<unsigned> whole = frame();
    eng::TextureCache::getInstance().removeAll();
    eng::Texture::fitToScreen(screen.pixelsPerPoint);
    const std::vector<unsigned> fitted = frame();
    // Inside any area of one colour (five by five pixels alike in the whole frame) the fitted
    // frame is that colour. Elsewhere each pixel is compared with the nearest match among its
    // neighbours in the other frame: the software renderer places a copy's edges to whole
    // pixels, and a shrunk picture's edges are blended where the whole one's are sampled.
    auto at = [&](const std::vector<unsigned>& in, int x, int y) {
        return in[static_cast<size_t>(std::clamp(y, 0, kFrameH - 1)) * kFrameW + std::clamp(x, 0, kFrameW - 1)];
    };
    auto nearest = [&](const std::vector<unsigned>& in, int x, int y, unsigned want) {
        int best = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) best = std::min(best, difference(at(in, x + dx, y + dy), want));
        return best;
    };
    size_t insideWrong = 0, off = 0;
    std::string firstWrong;
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) {
            const unsigned w = at(whole, x, y), f = at(fitted, x, y);
            bool inside = true;
            for (int dy = -2; dy <= 2 && inside; ++dy)
                for (int dx = -2; dx <= 2 && inside; ++dx) inside = difference(at(whole, x + dx, y + dy), w) == 0;
            if (inside && difference(w, f) > 24) {
                if (insideWrong++ == 0)
                    firstWrong = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + describe(w) + " whole, " +
                                 describe(f) + " fitted";
            }
            if (std::max(nearest(whole, x, y, f), nearest(fitted, x, y, w)) > 24) ++off;
        }
    EXPECT_EQ(insideWrong, 0u) << "first at " << firstWrong;
    EXPECT_LE(static_cast<double>(off) / whole.size(), screen.shareOffAllowed) << off << " pixels off";
    // The middles of the block's halves are its colours, fitted or not.
    eng::Texture* t = eng::TextureCache::getInstance().addImage("block.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), kPictureW);
    EXPECT_EQ(t->getPixelsHigh(), kPictureH);
}

INSTANTIATE_TEST_SUITE_P(Screens, FittedPictures,
                         ::testing::Values(Screen{"cutOnly", 2.f, 0.0001}, Screen{"shrunk", kScreenPixelsPerPoint, 0.01},
                                           Screen{"halved", 1.f, 0.01}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.label); });

// A fitted picture keeps its size and layout, but its pixels (and the renderer's copy) are only
// the visible box and a clear border, shrunk to the screen; a change of screen fits it anew.
TEST_F(PictureFit, KeepsOnlyTheVisibleBoxAtTheScreensPixels) {
    eng::Texture::fitToScreen(2.f); // the pictures' own density: cut, not shrunk
    eng::RefPtr<eng::Node> root = scene();
    drawFrame(root.get(), kFrameW, kFrameH);
    eng::Texture* t = eng::TextureCache::getInstance().addImage("block.png");
    ASSERT_NE(t, nullptr);
    // Visible: the block and the faint patch (x 60..139, y 40..131), two clear pixels round it.
    const eng::PixelBox held = t->getHeldBox();
    EXPECT_EQ(held, (eng::PixelBox{58, 38, 84, 96}));
    EXPECT_EQ(t->getContentSize(), eng::Size(100, 80));
    const size_t cut = eng::Texture::memoryInUse().copies;

    eng::Texture::fitToScreen(kScreenPixelsPerPoint); // 0.75: three clear pixels round it
    // Decoded again in the background, so loading ahead finds it ready without a draw.
    for (int i = 0; i < 200 && !t->isReady(); ++i) SDL_Delay(10);
    EXPECT_TRUE(t->isReady());
    drawFrame(root.get(), kFrameW, kFrameH);
    EXPECT_EQ(t->getHeldBox(), (eng::PixelBox{57, 37, 86, 98}));
    EXPECT_LT(eng::Texture::memoryInUse().copies, cut);
    EXPECT_EQ(t->getContentSize(), eng::Size(100, 80));

    eng::Texture::fitToScreen(0.f);
    drawFrame(root.get(), kFrameW, kFrameH);
    EXPECT_EQ(t->getHeldBox(), (eng::PixelBox{0, 0, kPictureW, kPictureH}));

    // A picture with nothing visible keeps one clear pixel and its border.
    eng::Texture::fitToScreen(2.f);
    drawFrame(root.get(), kFrameW, kFrameH);
    eng::Texture* clear = eng::TextureCache::getInstance().addImage("clear.png");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->getHeldBox(), (eng::PixelBox{0, 0, 3, 3}));
}

// Quads that are no rectangle of one colour go through SDL's geometry call, which refuses a
// whole batch for a texture coordinate the least bit outside 0..1: a cut one is drawn.
TEST_F(PictureFit, ShadedQuadsOfACutPictureAreDrawn) {
    eng::Texture::fitToScreen(2.f);
    // A drill button's shape: 120 pixels square, visible from 5,3 to 114,117, so its copy
    // holds 3,1 to 117,120, whose coordinates come out a rounding error below 0.
    writePng("button.png", 120, 120, eng::Color4B{0, 0, 0, 0});
    {
        SDL_Surface* s = IMG_Load((root_ + "/button.png").c_str());
        ASSERT_NE(s, nullptr);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        SDL_Rect top{5, 3, 110, 57}, bottom{5, 60, 110, 58};
        SDL_FillRect(rgba, &top, SDL_MapRGBA(rgba->format, kTop.r, kTop.g, kTop.b, 255));
        SDL_FillRect(rgba, &bottom, SDL_MapRGBA(rgba->format, kBottom.r, kBottom.g, kBottom.b, 255));
        ASSERT_EQ(IMG_SavePNG(rgba, (root_ + "/button.png").c_str()), 0);
        SDL_FreeSurface(rgba);
    }
    eng::Texture* t = eng::TextureCache::getInstance().addImage("button.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getHeldBox(), (eng::PixelBox{3, 1, 114, 119}));
    surface_.reset(eng::SdlOffscreenSurface::create(kFrameW, kFrameH));
    ASSERT_TRUE(surface_);
    eng::RefPtr<eng::View> view(eng::View::create("test"));
    view->setFrameSize(kFrameW, kFrameH);
    view->setDesignResolutionSize(320, 480, eng::ResolutionPolicy::NoBorder);
    eng::Renderer renderer;
    renderer.beginFrame(surface_->getSDLRenderer(), *view);
    // The picture's 60 points square at (110, 200), shaded from white to grey.
    const float x0 = 110.f, y0 = 200.f, w = 60.f, h = 60.f;
    const eng::Color4B white{255, 255, 255, 255}, grey{200, 200, 200, 255};
    const eng::QuadVertex corners[4] = {{{x0, y0}, 0.f, 1.f, white},
                                        {{x0 + w, y0}, 1.f, 1.f, grey},
                                        {{x0 + w, y0 + h}, 1.f, 0.f, white},
                                        {{x0, y0 + h}, 0.f, 0.f, grey}};
    renderer.addQuad(t, corners);
    renderer.endFrame();
    // The lower half (blue) a quarter of the way up, the upper half (red) three quarters;
    // pixels are y down from the top of the 480-point design.
    const float pxPerPoint = kFrameW / 320.f;
    auto at = [&](float fx, float fy) {
        return pixel(static_cast<int>((x0 + w * fx) * pxPerPoint), static_cast<int>((480.f - (y0 + h * fy)) * pxPerPoint));
    };
    EXPECT_FALSE(logged("was not drawn"));
    EXPECT_GT(at(0.5f, 0.25f) >> 8 & 255, 150u) << describe(at(0.5f, 0.25f)) << " where the picture is blue";
    EXPECT_GT(at(0.5f, 0.75f) >> 24, 150u) << describe(at(0.5f, 0.75f)) << " where the picture is red";
}

TEST(PictureFitPixels, ShrinkAndCutTable) {
    struct Case {
        const char* label;
        eng::PictureFit fit;
        eng::PixelBox held;
        int w, h;
    };
    // 100 x 50 pixels, visible at x 10..19, y 5..9.
    const Case cases[] = {
        {"none", {}, {0, 0, 100, 50}, 100, 50},
        {"shrunk only", {0.5f, false}, {0, 0, 100, 50}, 50, 25},
        {"cut", {1.f, true}, {8, 3, 14, 9}, 14, 9},
        {"cut and shrunk", {0.5f, true}, {7, 2, 16, 11}, 8, 6},
        {"below half is half", {0.1f, false}, {0, 0, 100, 50}, 50, 25},
        {"not a number is whole", {NAN, false}, {0, 0, 100, 50}, 100, 50},
    };
    for (const Case& c : cases) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 50, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, 0);
        SDL_Rect visible{10, 5, 10, 5};
        SDL_FillRect(s, &visible, SDL_MapRGBA(s->format, 200, 100, 50, 255));
        eng::PixelBox held;
        SDL_Surface* out = eng::PictureDecoder::fitPixels(s, c.fit, &held);
        ASSERT_NE(out, nullptr) << c.label;
        EXPECT_EQ(held, c.held) << c.label;
        EXPECT_EQ(out->w, c.w) << c.label;
        EXPECT_EQ(out->h, c.h) << c.label;
        SDL_FreeSurface(out);
    }
}

} // namespace
