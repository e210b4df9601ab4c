/*
 * Pins the limits at which the visible height changes the layout class and its two offsets, and
 * the width below which a screen counts as narrow.
 */
#include "game/common/ScreenClass.h"

#include <gtest/gtest.h>

namespace yomineko {
namespace {

// Every scene reads its layout class from here, so the bounds are pinned on both sides.
struct HeightCase {
    float visibleHeight;
    int value;
    float topOffset;
    float bottomOffset;
};

class ScreenClassBounds : public ::testing::TestWithParam<HeightCase> {};

TEST_P(ScreenClassBounds, HeightPicksClassAndOffsets) {
    const HeightCase c = GetParam();
    const ScreenClass screen = screenClassOf(c.visibleHeight);
    EXPECT_EQ(screen.value, c.value);
    EXPECT_EQ(screen.topOffset, c.topOffset);
    EXPECT_EQ(screen.bottomOffset, c.bottomOffset);
}

// Each limit is tried just below and right on it: 525.9 is class 1 and 526 is class 2, 567.9 is
// class 2 and 568 is class 0. A negative height falls into the lowest band.
INSTANTIATE_TEST_SUITE_P(Heights, ScreenClassBounds,
                         ::testing::Values(HeightCase{480.f, 1, 44.f, 20.f}, HeightCase{525.9f, 1, 44.f, 20.f},
                                           HeightCase{526.f, 2, 22.f, 10.f}, HeightCase{567.9f, 2, 22.f, 10.f},
                                           HeightCase{568.f, 0, 0.f, 0.f}, HeightCase{1024.f, 0, 0.f, 0.f},
                                           HeightCase{-1.f, 1, 44.f, 20.f}));

TEST(NarrowScreen, BelowTwoHundredFiftyPointsWide) {
    EXPECT_TRUE(isNarrowScreen(249.9f));
    // The limit itself is not narrow.
    EXPECT_FALSE(isNarrowScreen(250.f));
    EXPECT_FALSE(isNarrowScreen(320.f));
}

} // namespace
} // namespace yomineko
