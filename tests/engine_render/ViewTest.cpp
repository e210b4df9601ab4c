/*
 * Checks how a View fits a 320 by 480 design area onto frames of other shapes under the NoBorder
 * policy, and what it does with sizes it cannot use. Each case creates a view, sets the frame
 * size, then the design size, and reads back the scale, the visible area and converted points. The
 * remaining tests cover the view's name and the context attributes, which are static on View and
 * so shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/View.h"

namespace {

// The expected values follow one rule: the scale is the larger of the two frame-to-design ratios,
// so the frame is filled and the overflow is cut evenly on both sides. For 1080 by 1920 the ratios
// are 3.375 and 4, so the scale is 4, the visible width is 1080 / 4 = 270 and the left origin is
// (320 - 270) / 2 = 25.
struct ViewCase {
    float frameW, frameH;
    float visW, visH, originX, originY, scale;
};

class NoBorderView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(NoBorderView, MapsDesignAreaToScreen) {
    const ViewCase& c = GetParam();
    eng::RefPtr<eng::View> view(eng::View::create("Zubalo2"));
    view->setFrameSize(c.frameW, c.frameH);
    view->setDesignResolutionSize(320, 480, eng::ResolutionPolicy::NoBorder);
    EXPECT_NEAR(view->getVisibleSize().width, c.visW, 0.05);
    EXPECT_NEAR(view->getVisibleSize().height, c.visH, 0.05);
    EXPECT_NEAR(view->getVisibleOrigin().x, c.originX, 0.05);
    EXPECT_NEAR(view->getVisibleOrigin().y, c.originY, 0.05);
    EXPECT_FLOAT_EQ(view->getScaleX(), c.scale);
    EXPECT_FLOAT_EQ(view->getScaleY(), c.scale);
    // The visible area's corners land on the frame's corners (y down in pixels).
    eng::Vec2 topLeft = view->designToPixel(eng::Vec2(c.originX, c.originY + c.visH));
    eng::Vec2 bottomRight = view->designToPixel(eng::Vec2(c.originX + c.visW, c.originY));
    EXPECT_NEAR(topLeft.x, 0, 0.5);
    EXPECT_NEAR(topLeft.y, 0, 0.5);
    EXPECT_NEAR(bottomRight.x, c.frameW, 0.5);
    EXPECT_NEAR(bottomRight.y, c.frameH, 0.5);
    // Going there and back must return the starting point, which fails if the two conversions stop
    // being exact inverses.
    eng::Vec2 back = view->pixelToDesign(view->designToPixel(eng::Vec2(123, 45)));
    EXPECT_NEAR(back.x, 123, 1e-3);
    EXPECT_NEAR(back.y, 45, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Screens, NoBorderView,
                         ::testing::Values(ViewCase{640, 960, 320, 480, 0, 0, 2},
                                           ViewCase{1080, 1920, 270, 480, 25, 0, 4},
                                           ViewCase{1536, 2048, 320, 426.667f, 0, 26.667f, 4.8f},
                                           ViewCase{1080, 2340, 221.54f, 480, 49.23f, 0, 4.875f},
                                           ViewCase{320, 480, 320, 480, 0, 0, 1}));

struct BadSizeCase {
    // Becomes the end of the test's name, so it is limited to letters, digits and underscores.
    const char* what;
    float frameW, frameH, designW, designH;
};

class ViewWithBadSizes : public ::testing::TestWithParam<BadSizeCase> {};

// A zero, negative, NaN or infinite size gives no usable ratio. The scale must then be exactly 1,
// so that converted points stay finite.
TEST_P(ViewWithBadSizes, FallsBackToOnePixelPerPoint) {
    const BadSizeCase& c = GetParam();
    eng::RefPtr<eng::View> view(eng::View::create("bad"));
    view->setFrameSize(c.frameW, c.frameH);
    view->setDesignResolutionSize(c.designW, c.designH, eng::ResolutionPolicy::NoBorder);
    EXPECT_EQ(view->getScaleX(), 1.f);
    EXPECT_EQ(view->getScaleY(), 1.f);
    const eng::Vec2 p = view->designToPixel(eng::Vec2(10, 20));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ViewWithBadSizes,
    ::testing::Values(BadSizeCase{"zeroFrame", 0, 0, 320, 480}, BadSizeCase{"negativeFrame", -640, 960, 320, 480},
                      BadSizeCase{"nanFrame", NAN, 960, 320, 480}, BadSizeCase{"endlessFrame", INFINITY, 960, 320, 480},
                      BadSizeCase{"nanDesign", 640, 960, 320, NAN}, BadSizeCase{"zeroDesign", 640, 960, 0, 480}),
    [](const ::testing::TestParamInfo<BadSizeCase>& info) { return std::string(info.param.what); });

TEST(View, ContextAttributesRoundTrip) {
    eng::ContextAttributes a{8, 8, 8, 8, 24, 8};
    eng::View::setContextAttributes(a);
    eng::ContextAttributes b = eng::View::getContextAttributes();
    EXPECT_EQ(b.depth, 24);
    EXPECT_EQ(b.stencil, 8);
}

TEST(View, KeepsItsName) {
    eng::RefPtr<eng::View> view(eng::View::create("Zubalo2"));
    EXPECT_EQ(view->getName(), "Zubalo2");
}

} // namespace
