/*
 * Draws small scenes offscreen and checks sizes, log lines and single pixels against values worked
 * out by hand. Pictures are written at content scale 2, so their size in points is half their size
 * in pixels. Points count upwards from the bottom of a 480-point design while pixel rows count
 * downwards, so a point y becomes row (480 - y) times the pixels per point. Most scenes go through
 * drawFrame; the batching test runs the renderer itself to read its counters.
 */
#include <filesystem>

#include <SDL_image.h>

#include "RenderTestSupport.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#include "engine/render/sdl/SdlOffscreenSurface.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace {

using rendertest::describe;

constexpr eng::Color4B kSky{40, 80, 200, 255};
constexpr eng::Color4B kGreen{0, 200, 0, 255};
constexpr eng::Color4B kYellow{250, 230, 0, 255};

class Screenshot : public rendertest::RenderTest {};

// Colour layer, sprite and label in one frame, at content scale 2 on a 640 x 960 screen.
TEST_F(Screenshot, DrawsLayerSpriteAndLabel) {
    writePng("box.png", 40, 40, kGreen); // 20 x 20 points
    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(eng::ColorLayer::create(kSky, 320, 480));
    eng::Sprite* sprite = eng::Sprite::create("box.png");
    EXPECT_EQ(sprite->getContentSize(), eng::Size(20, 20));
    sprite->setPosition(100, 100);
    root->addChild(sprite);
    eng::Label* label = eng::Label::createWithSystemFont("漢", "Droid Sans", 40);
    label->setTextColor(kYellow);
    label->setPosition(220, 300);
    root->addChild(label);
    drawFrame(root.get(), 640, 960);

    // Sprite centre (100, 100) -> pixel (200, 760); it covers 40 x 40 pixels.
    EXPECT_TRUE(near(pixel(200, 760), kGreen)) << describe(pixel(200, 760));
    // The sprite spans pixels 180 to 220 across and 740 to 780 down, so this probe is 2 pixels
    // inside its top-left corner and the next one 4 pixels outside its left edge.
    EXPECT_TRUE(near(pixel(182, 742), kGreen)) << describe(pixel(182, 742));
    EXPECT_TRUE(near(pixel(176, 760), kSky)) << describe(pixel(176, 760));
    EXPECT_TRUE(near(pixel(10, 10), kSky));
    // The label's box holds yellow ink and nothing but sky and yellow mixes.
    eng::Rect box = label->getBoundingBox();
    // The box is in points with y up, so its top edge getMaxY gives the first pixel row and
    // getMinY the last. Glyph edges blend into the sky, hence a count of nearly pure yellow pixels
    // instead of a fixed probe.
    int yellow = 0;
    for (int y = int((480 - box.getMaxY()) * 2); y < int((480 - box.getMinY()) * 2); ++y)
        for (int x = int(box.getMinX() * 2); x < int(box.getMaxX() * 2); ++x)
            if (near(pixel(x, y), kYellow, 20)) ++yellow;
    EXPECT_GT(yellow, 200);
    // Row 360 is the label's own height, (480 - 300) * 2, and the column lies 4 pixels left of its
    // box, so ink or a background spilling out sideways would show here.
    EXPECT_TRUE(near(pixel(int(box.getMinX() * 2) - 4, 360), kSky));

    std::string shot = root_ + "/shot.png";
    ASSERT_TRUE(surface_->savePNG(shot));
    // Loading the file again shows that it is a readable picture with the frame's size in pixels,
    // not the 320 x 480 design size.
    SDL_Surface* back = IMG_Load(shot.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 640);
    EXPECT_EQ(back->h, 960);
    SDL_FreeSurface(back);
}

// The frame equals the design size, so one point is one pixel and only the y flip remains.
TEST_F(Screenshot, OpacityTintScaleAndRotationReachThePixels) {
    writePng("white.png", 20, 20, eng::Color4B(255, 255, 255, 255));
    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(eng::ColorLayer::create(eng::Color4B(0, 0, 0, 255), 320, 480));
    eng::Sprite* half = eng::Sprite::create("white.png");
    half->setPosition(50, 50);
    half->setOpacity(128);
    half->setColor(eng::Color3B(255, 0, 0));
    root->addChild(half);
    eng::Sprite* wide = eng::Sprite::create("white.png"); // 10 x 10 points
    wide->setScale(4.f, 1.f);
    wide->setRotation(90.f); // now 10 wide, 40 tall
    wide->setPosition(200, 200);
    root->addChild(wide);
    drawFrame(root.get(), 320, 480);

    // White tinted red at opacity 128 over black gives 255 * 128 / 255 = 128 in red and 0
    // elsewhere. The row is 480 - 50.
    EXPECT_TRUE(near(pixel(50, 430), eng::Color4B(128, 0, 0, 255))) << describe(pixel(50, 430));
    // The turned sprite is centred on pixel (200, 280). This probe, 17 above the centre, lies
    // within the 20-pixel half height that only the turn gives; the next, 10 to the right, is past
    // the 5-pixel half width but would be white without the turn.
    EXPECT_TRUE(near(pixel(200, 280 - 17), eng::Color4B(255, 255, 255, 255))) << describe(pixel(200, 263));
    EXPECT_TRUE(near(pixel(200 + 10, 280), eng::Color4B(0, 0, 0, 255))) << describe(pixel(210, 280));
}

TEST_F(Screenshot, DamagedPictureGivesEmptySpriteAndOneLogLine) {
    // The first eight bytes are a valid PNG signature, so the file looks like a picture until its
    // content is read. The explicit length also takes in the literal's closing zero byte.
    writeFile("broken.png", std::string("\x89PNG\r\n\x1a\n garbage", 17));
    eng::RefPtr<eng::Sprite> a(eng::Sprite::create("broken.png"));
    eng::RefPtr<eng::Sprite> b(eng::Sprite::create("broken.png"));
    EXPECT_EQ(a->getContentSize(), eng::Size::ZERO);
    EXPECT_EQ(a->getPictureName(), "broken.png");
    // Two sprites asked for the same file, yet the failure may be reported only once.
    int lines = 0;
    for (auto& l : log_->lines)
        if (l.text.find("broken.png") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(a.get());
    drawFrame(root.get(), 320, 480); // nothing to draw, nothing breaks
}

TEST_F(Screenshot, MissingPictureGivesEmptySprite) {
    eng::RefPtr<eng::Sprite> s(eng::Sprite::create("nowhere.png"));
    EXPECT_EQ(s->getContentSize(), eng::Size::ZERO);
    EXPECT_TRUE(logged("nowhere.png"));
}

TEST_F(Screenshot, ReplacingThePictureChangesTheContentSize) {
    writePng("a.png", 40, 20, kGreen);
    writePng("b.png", 10, 60, kGreen);
    eng::RefPtr<eng::Sprite> s(eng::Sprite::create("a.png"));
    // 40 x 20 pixels are 20 x 10 points, and after the swap 10 x 60 pixels are 5 x 30, so a size
    // kept from the first picture would be noticed.
    EXPECT_EQ(s->getContentSize(), eng::Size(20, 10));
    s->setTexture("b.png");
    EXPECT_EQ(s->getContentSize(), eng::Size(5, 30));
    eng::RefPtr<eng::Sprite> empty(eng::Sprite::create());
    EXPECT_EQ(empty->getContentSize(), eng::Size::ZERO);
}

TEST_F(Screenshot, QuadsOfOneTextureShareABatch) {
    writePng("a.png", 8, 8, kGreen);
    writePng("b.png", 8, 8, kYellow);
    eng::Texture* a = eng::TextureCache::getInstance().addImage("a.png");
    eng::Texture* b = eng::TextureCache::getInstance().addImage("b.png");
    // The renderer is local to drawFrame, so this test sets up surface and view by hand to keep
    // the counters within reach.
    surface_.reset(eng::SdlOffscreenSurface::create(320, 480));
    eng::RefPtr<eng::View> view(eng::View::create("t"));
    view->setFrameSize(320, 480);
    view->setDesignResolutionSize(320, 480, eng::ResolutionPolicy::NoBorder);
    // Skewed quads: a turned rectangle would go through the software renderer's blitters, one
    // call each, while anything else goes through the triangle batches.
    auto quad = [](float x, float y, eng::QuadVertex q[4]) {
        // Corners run bottom-left, bottom-right, top-right, top-left. v is 1 at the bottom because
        // picture rows go down while points go up.
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        const eng::Vec2 p[4] = {{x, y}, {x + 8, y}, {x + 10, y + 8}, {x + 2, y + 8}};
        for (int i = 0; i < 4; ++i) {
            q[i].position = p[i];
            q[i].u = uv[i][0];
            q[i].v = uv[i][1];
            q[i].color = eng::Color4B(255, 255, 255, 255);
        }
    };
    eng::Renderer renderer;
    renderer.beginFrame(surface_->getSDLRenderer(), *view);
    eng::QuadVertex q[4];
    for (int i = 0; i < 5; ++i) {
        quad(16.f + i * 10, 16, q);
        renderer.addQuad(a, q);
    }
    quad(26, 16, q); // drawn last, over the second green one
    renderer.addQuad(b, q);
    renderer.endFrame();
    EXPECT_EQ(renderer.getQuadCount(), 6u);
    // Five quads with texture a followed by one with b: only the change of texture starts a second
    // batch.
    EXPECT_EQ(renderer.getBatchCount(), 2u);
    // Pixel row 460 is point y 20, half way up the quad. There the slanted shape spans x 27 to 35,
    // so 31 is its middle, and yellow shows that the later batch covers the green.
    EXPECT_TRUE(near(pixel(31, 460), kYellow)) << describe(pixel(31, 460));
}

} // namespace
