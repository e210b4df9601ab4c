// 60 steps a second whatever the display rate, and a capped catch-up after a stall.

#include "hosts/common/FixedStepClock.h"

#include <gtest/gtest.h>

namespace yomineko {
namespace {

// Feeds the clock made-up frame times and counts the steps advance() returns, so the results do
// not hang on real time. Time short of a whole step is carried to the next call.
constexpr double kStep = 1.0 / 60.0;

struct Rate {
    double hertz;
};

void PrintTo(const Rate& r, std::ostream* os) { *os << r.hertz << " Hz"; }

class OneSecondOfFrames : public ::testing::TestWithParam<Rate> {};

TEST_P(OneSecondOfFrames, MakesSixtySteps) {
    FixedStepClock clock;
    const int frames = static_cast<int>(GetParam().hertz);
    int steps = 0;
    for (int i = 0; i < frames; ++i) steps += clock.advance(1.0 / GetParam().hertz, kStep);
    // One step of slack, since rounding in the summed fractions can leave the last step just
    // short.
    EXPECT_NEAR(steps, 60, 1) << GetParam().hertz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(DisplayRates, OneSecondOfFrames,
                         ::testing::Values(Rate{30}, Rate{50}, Rate{60}, Rate{75}, Rate{120}, Rate{144}, Rate{240}));

TEST(FixedStepClock, SixtyHertzFramesGiveOneStepEach) {
    FixedStepClock clock;
    for (int i = 0; i < 600; ++i) ASSERT_EQ(clock.advance(kStep, kStep), 1) << "frame " << i;
}

TEST(FixedStepClock, AStallIsMadeUpOnlyUpToTheCap) {
    FixedStepClock clock(8);
    // Two seconds are 120 steps; 8 come back, and the small lag shows the rest were dropped.
    EXPECT_EQ(clock.advance(2.0, kStep), 8);
    EXPECT_LT(clock.lag(), kStep);
    EXPECT_EQ(clock.advance(kStep, kStep), 1) << "then back to one step a frame";
}

TEST(FixedStepClock, ResetDropsTheCarriedTime) {
    FixedStepClock clock;
    EXPECT_EQ(clock.advance(kStep * 0.9, kStep), 0);
    clock.reset();
    // Without the reset, 0.9 + 0.2 would pass one step and give 1 here.
    EXPECT_EQ(clock.advance(kStep * 0.2, kStep), 0);
    EXPECT_EQ(clock.advance(kStep * 0.8, kStep), 1);
}

TEST(FixedStepClock, NoTimeOrNoIntervalGivesNoStep) {
    FixedStepClock clock;
    EXPECT_EQ(clock.advance(0.0, kStep), 0);
    EXPECT_EQ(clock.advance(-1.0, kStep), 0);
    EXPECT_EQ(clock.advance(1.0, 0.0), 0);
}

} // namespace
} // namespace yomineko
