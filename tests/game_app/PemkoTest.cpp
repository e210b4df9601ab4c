/*
 * Checks the per-axis ratio between a box and a picture, which stays at or below 1 whichever of
 * the two is larger.
 */
#include "game/common/Pemko.h"

#include <gtest/gtest.h>

namespace {

TEST(Pemko, ScaleMeasureIsTheSmallerOverTheLargerPerAxis) {
    struct Case {
        eng::Size box, picture, expected;
    } cases[] = {
        {{320.f, 480.f}, {320.f, 480.f}, {1.f, 1.f}},
        {{270.f, 480.f}, {320.f, 480.f}, {0.84375f, 1.f}},
        {{101.333f, 101.333f}, {120.f, 90.f}, {0.84444f, 0.88816f}},
        {{101.3f, 50.f}, {90.f, 100.f}, {90.f / 101.3f, 0.5f}}, // smaller picture: smaller still
        {{640.f, 960.f}, {320.f, 480.f}, {0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        // A box 270 wide and a picture 320 wide give 270 / 320 = 0.84375; a box of 101.3 and a
        // picture of 90 give 90 / 101.3, the other way round.
        eng::Size r = yomineko::Pemko::ScaleMeasure(c.box, c.picture);
        EXPECT_NEAR(r.width, c.expected.width, 1e-4) << c.box.width << " / " << c.picture.width;
        EXPECT_NEAR(r.height, c.expected.height, 1e-4) << c.box.height << " / " << c.picture.height;
        EXPECT_LE(r.width, 1.f);
        EXPECT_LE(r.height, 1.f);
    }
}

} // namespace
