// Easing curves against known values.
#include "engine/action/Easing.h"

#include <gtest/gtest.h>

#include <functional>

using namespace eng;

namespace {

// One point on one curve. std::function lets a case hold a plain curve or a lambda that fixes the
// second argument, such as a rate.
struct CurveCase {
    const char* name;
    std::function<float(float)> f;
    float t, expected;
};

class Curves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curves, MatchKnownValues) {
    const auto& c = GetParam();
    // Several names occur more than once, so the message also gives the time to tell the cases
    // apart.
    EXPECT_NEAR(c.f(c.t), c.expected, 1e-4f) << c.name << " at " << c.t;
}

// The expected values can be worked out by hand. The quadInOut pair has a point on each half: 2 *
// 0.25 * 0.25 = 0.125, and 1 - 2 * 0.25 * 0.25 = 0.875. The four bounceOut times fall on the four
// arcs of that curve, the first being 7.5625 * 0.2 * 0.2 = 0.3025. The "in" forms mirror the "out"
// forms, so bounceIn at 0.5 is 1 - 0.765625 = 0.234375. Elastic and back curves overshoot, so
// results above 1 or below 0 are right for them.
INSTANTIATE_TEST_SUITE_P(
    Easing, Curves,
    ::testing::Values(CurveCase{"quadIn", ease::quadIn, 0.5f, 0.25f}, CurveCase{"quadOut", ease::quadOut, 0.5f, 0.75f},
                      CurveCase{"quadInOut", ease::quadInOut, 0.25f, 0.125f},
                      CurveCase{"quadInOut", ease::quadInOut, 0.75f, 0.875f},
                      CurveCase{"in rate 3", [](float t) { return ease::in(t, 3.f); }, 0.5f, 0.125f},
                      CurveCase{"out rate 2", [](float t) { return ease::out(t, 2.f); }, 0.25f, 0.5f},
                      CurveCase{"inOut rate 2", [](float t) { return ease::inOut(t, 2.f); }, 0.25f, 0.125f},
                      CurveCase{"inOut rate 2", [](float t) { return ease::inOut(t, 2.f); }, 0.5f, 0.5f},
                      CurveCase{"sineIn", ease::sineIn, 0.5f, 0.2928932f},
                      CurveCase{"sineOut", ease::sineOut, 0.5f, 0.7071068f},
                      CurveCase{"sineInOut", ease::sineInOut, 0.25f, 0.1464466f},
                      CurveCase{"elasticOut 0.3", [](float t) { return ease::elasticOut(t, 0.3f); }, 0.5f, 1.015625f},
                      CurveCase{"elasticOut 0.3", [](float t) { return ease::elasticOut(t, 0.3f); }, 0.1f, 1.25f},
                      CurveCase{"elasticOut 0.45", [](float t) { return ease::elasticOut(t, 0.45f); }, 0.25f,
                                1.1661158f},
                      CurveCase{"elasticIn 0.3", [](float t) { return ease::elasticIn(t, 0.3f); }, 0.5f, -0.015625f},
                      CurveCase{"bounceOut", ease::bounceOut, 0.2f, 0.3025f},
                      CurveCase{"bounceOut", ease::bounceOut, 0.5f, 0.765625f},
                      CurveCase{"bounceOut", ease::bounceOut, 0.8f, 0.94f},
                      CurveCase{"bounceOut", ease::bounceOut, 0.95f, 0.9845313f},
                      CurveCase{"bounceIn", ease::bounceIn, 0.5f, 0.234375f},
                      CurveCase{"backOut", ease::backOut, 0.5f, 1.0876975f}));

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    // The list is kept by hand, so a new curve is checked here only after it has been added. Rate
    // 2.5 makes the exponent a fraction, unlike the whole rates above.
    const std::vector<std::pair<const char*, std::function<float(float)>>> curves = {
        {"quadIn", ease::quadIn},
        {"quadOut", ease::quadOut},
        {"quadInOut", ease::quadInOut},
        {"in", [](float t) { return ease::in(t, 2.5f); }},
        {"out", [](float t) { return ease::out(t, 2.5f); }},
        {"inOut", [](float t) { return ease::inOut(t, 2.5f); }},
        {"sineIn", ease::sineIn},
        {"sineOut", ease::sineOut},
        {"sineInOut", ease::sineInOut},
        {"elasticOut", [](float t) { return ease::elasticOut(t, 0.3f); }},
        {"elasticIn", [](float t) { return ease::elasticIn(t, 0.3f); }},
        {"bounceOut", ease::bounceOut},
        {"bounceIn", ease::bounceIn},
        {"backOut", ease::backOut}};
    for (auto& [name, f] : curves) {
        // EXPECT lets the loop go on after a failure, so one run reports every curve that is off,
        // by name.
        EXPECT_NEAR(f(0.f), 0.f, 1e-5f) << name;
        // A curve that stopped short of 1 would leave whatever it drives short of its target.
        EXPECT_NEAR(f(1.f), 1.f, 1e-5f) << name;
    }
}

} // namespace
