// The renderer's count of pixels written in a frame (the overdraw the benchmarks report):
// what is on the frame counts, what lies outside it does not, and a copy the software
// renderer turns counts the whole turned picture it builds first.
#include <cmath>
#include <string>

#include "RenderTestSupport.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/render/sdl/SdlOffscreenSurface.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace {

// 640 x 960 pixels over the 320 x 480 design: 2 pixels a point.
constexpr int kFrameW = 640, kFrameH = 960;
constexpr double kScreen = static_cast<double>(kFrameW) * kFrameH;

class Overdraw : public rendertest::RenderTest {
protected:
    // Pixels written drawing root once (and then `more`, straight to the renderer), in screens.
    template <class More>
    double screensDrawn(eng::Node* root, More more) {
        eng::RefPtr<eng::Node> hold(root);
        std::unique_ptr<eng::SdlOffscreenSurface> surface(eng::SdlOffscreenSurface::create(kFrameW, kFrameH));
        EXPECT_TRUE(surface);
        eng::RefPtr<eng::View> view(eng::View::create("test"));
        view->setFrameSize(kFrameW, kFrameH);
        view->setDesignResolutionSize(320, 480, eng::ResolutionPolicy::NoBorder);
        eng::Renderer renderer;
        renderer.beginFrame(surface ? surface->getSDLRenderer() : nullptr, *view);
        root->visit(renderer, eng::AffineTransform::identity(), 1.f);
        more(renderer);
        renderer.endFrame();
        EXPECT_DOUBLE_EQ(renderer.getFramePixels(), kScreen);
        return renderer.getPixelsDrawn() / kScreen;
    }
    double screensDrawn(eng::Node* root) {
        return screensDrawn(root, [](eng::Renderer&) {});
    }
};

TEST_F(Overdraw, CountsWhatLandsOnTheFrame) {
    writePng("card.png", 200, 100, eng::Color4B(200, 40, 40, 255)); // 100 x 50 points
    const struct {
        const char* what;
        float x, y, turn, scale;
        bool shaded; // corners of two colours: drawn as triangles, not copied
        double screens;
    } cases[] = {
        {"a card on screen", 160, 240, 0, 1, false, 200.0 * 100 / kScreen},
        {"half of it off the left edge", 0, 240, 0, 1, false, 100.0 * 100 / kScreen},
        {"wholly off screen", -200, 240, 0, 1, false, 0},
        {"scaled up past every edge", 160, 240, 0, 20, false, 1.0},
        {"shaded, half off the top", 160, 480, 0, 1, true, 200.0 * 50 / kScreen},
        // 45 degrees: the turned picture's bounding box, (200 + 100) / sqrt 2 pixels a side.
        {"turned a quarter of a half turn", 160, 240, 45, 1, false, 300.0 * 300 / 2 / kScreen},
    };
    for (const auto& c : cases) {
        eng::Node* root = eng::Node::create();
        if (c.shaded) {
            // The card's rectangle, one corner another colour.
            auto shaded = [&c](eng::Renderer& renderer) {
                const eng::Vec2 corners[4] = {{c.x - 50, c.y - 25}, {c.x + 50, c.y - 25}, {c.x + 50, c.y + 25}, {c.x - 50, c.y + 25}};
                eng::QuadVertex q[4];
                for (int i = 0; i < 4; ++i) {
                    q[i].position = corners[i];
                    q[i].color = i == 0 ? eng::Color4B(255, 255, 255, 255) : eng::Color4B(10, 20, 30, 255);
                }
                renderer.addQuad(nullptr, q);
            };
            EXPECT_NEAR(screensDrawn(root, shaded), c.screens, 0.002) << c.what;
            continue;
        }
        eng::Sprite* card = eng::Sprite::create("card.png");
        ASSERT_NE(card, nullptr);
        card->setPosition(c.x, c.y);
        card->setRotation(c.turn);
        card->setScale(c.scale);
        root->addChild(card);
        EXPECT_NEAR(screensDrawn(root), c.screens, 0.002) << c.what;
    }
}

TEST_F(Overdraw, LayersAddUp) {
    eng::Node* root = eng::Node::create();
    root->addChild(eng::ColorLayer::create(eng::Color4B(0, 0, 0, 255)));
    root->addChild(eng::ColorLayer::create(eng::Color4B(0, 0, 0, 160)));
    EXPECT_NEAR(screensDrawn(root), 2.0, 1e-6) << "a background and a dim over it";
}

} // namespace
