// The progress picture's five state colours, as the game's own table has them, told apart by
// every parent: CIEDE2000 differences with normal sight and under simulated deuteranopia,
// protanopia and tritanopia, and a mark on every state but "not met yet".

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "game/progress/MasteryLook.h"

namespace yomineko {
namespace {

using Rgb = std::array<double, 3>;   // 0-255, sRGB
using Lab = std::array<double, 3>;

// Undoes the sRGB curve, giving 0 to 1 for a channel of 0 to 255. Dark values take the straight
// part: 10 becomes 0.0392, below 0.04045, so the result is 0.0392 / 12.92, about 0.003.
double toLinear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// The clamp matters because the sight matrices have negative weights and weights above 1: pure
// green gives a red of 1.052583 under kProtan, which would otherwise come back as more than 255.
double toGamma(double c) {
    c = std::fmin(std::fmax(c, 0.0), 1.0);
    return 255.0 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
}

// Dichromat sight at full severity (Machado, Oliveira and Fernandes 2009), in linear RGB.
enum class Sight { Normal, Deuteranopia, Protanopia, Tritanopia };
const char* nameOf(Sight s) {
    switch (s) {
    case Sight::Normal: return "normal sight";
    case Sight::Deuteranopia: return "deuteranopia";
    case Sight::Protanopia: return "protanopia";
    case Sight::Tritanopia: return "tritanopia";
    }
    return "";
}
// Each matrix row adds up to 1 within rounding, so greys keep their colour under every sight. The
// weights hold only for linear light, hence the trip through toLinear and back through toGamma.
Rgb seen(const Rgb& c, Sight s) {
    static constexpr double kDeutan[3][3] = {
        {0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
    static constexpr double kProtan[3][3] = {
        {0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
    static constexpr double kTritan[3][3] = {
        {1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}};
    // Normal must leave here, since the choice below treats whatever is neither deuteranopia nor
    // protanopia as tritanopia.
    if (s == Sight::Normal) return c;
    const auto& m = s == Sight::Deuteranopia ? kDeutan : s == Sight::Protanopia ? kProtan : kTritan;
    const Rgb l{toLinear(c[0]), toLinear(c[1]), toLinear(c[2])};
    Rgb out{};
    for (int i = 0; i < 3; ++i) out[i] = toGamma(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2]);
    return out;
}

// The divisors of x and z are the sums of their rows, and the y row already adds up to 1, so white
// lands on L = 100 with a and b at 0.
Lab labOf(const Rgb& c) {
    const double r = toLinear(c[0]), g = toLinear(c[1]), b = toLinear(c[2]);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    // The cube root is too steep near black, so a straight line replaces it there. The two meet at
    // 216/24389, where both give 24/116, and f(0) = 16/116 makes black exactly L = 0.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double degrees(double r) { return r * 180.0 / M_PI; }
double radians(double d) { return d * M_PI / 180.0; }

// CIEDE2000 (Sharma, Wu and Dalal 2005), kL = kC = kH = 1.
double ciede2000(const Lab& p, const Lab& q) {
    const double c1 = std::hypot(p[1], p[2]), c2 = std::hypot(q[1], q[2]), cb = (c1 + c2) / 2;
    // Stretches the a axis for weak colours: g is 0.5 at zero chroma and falls towards 0 as chroma
    // grows well past 25.
    const double g = 0.5 * (1 - std::sqrt(std::pow(cb, 7) / (std::pow(cb, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p[1], a2 = (1 + g) * q[1];
    const double c1p = std::hypot(a1, p[2]), c2p = std::hypot(a2, q[2]);
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p[2], a1), h2 = hue(q[2], a2);
    const double dL = q[0] - p[0], dC = c2p - c1p;
    double dh = 0;
    // Takes the short way round the hue circle: from 350 to 10 the plain difference is -340, which
    // becomes 20. A grey has no hue, so dh stays 0 if either chroma is zero.
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2));
    const double lb = (p[0] + q[0]) / 2, cbp = (c1p + c2p) / 2;
    double hb = h1 + h2;
    // The mean hue must lie on the short arc too: 350 and 5 add up to 355, giving (355 + 360) / 2
    // = 357.5 and not 177.5. With a grey, whose hue counts as 0, the plain sum is already the
    // other colour's hue.
    if (c1p * c2p != 0) {
        if (std::fabs(h1 - h2) <= 180) hb = (h1 + h2) / 2;
        else hb = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radians(hb - 30)) + 0.24 * std::cos(radians(2 * hb)) +
                     0.32 * std::cos(radians(3 * hb + 6)) - 0.20 * std::cos(radians(4 * hb - 63));
    const double dTheta = 30 * std::exp(-std::pow((hb - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cbp, 7) / (std::pow(cbp, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lb - 50, 2) / std::sqrt(20 + std::pow(lb - 50, 2));
    const double sc = 1 + 0.045 * cbp, sh = 1 + 0.015 * cbp * t;
    // Ties the chroma and hue differences together for strong blues: dTheta peaks at 30 for a mean
    // hue of 275 and fades quickly on both sides.
    const double rt = -std::sin(radians(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

// The pairs reach different branches: the first is a strong blue where the rotation term counts,
// the second has a grey, and the third has hues just over 180 degrees apart, so the wrap is used.
TEST(Ciede2000, MatchesThePublishedPairs) {
    // Sharma, Wu and Dalal's test data, pairs 1, 7, 13 and 25.
    const struct {
        Lab a, b;
        double want;
    } cases[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0011}, 7.2195},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    };
    for (const auto& c : cases) EXPECT_NEAR(ciede2000(c.a, c.b), c.want, 1e-4);
}

TEST(MasteryColours, EveryTwoStatesStayTwentyApartForEverySight) {
    // Both tests index the table up to kMasteryCount, so a state added to only one of them stops
    // the build.
    static_assert(sizeof(kMasteryLooks) / sizeof(kMasteryLooks[0]) == kMasteryCount);
    for (Sight sight : {Sight::Normal, Sight::Deuteranopia, Sight::Protanopia, Sight::Tritanopia})
        for (int i = 0; i < kMasteryCount; ++i)
            for (int j = i + 1; j < kMasteryCount; ++j) {
                const eng::Color4B& a = kMasteryLooks[i].back;
                const eng::Color4B& b = kMasteryLooks[j].back;
                // Sight is simulated before the change to Lab, so the distance is between the
                // colours as that viewer gets them. Starting j at i + 1 measures each pair once:
                // five states make ten pairs per sight.
                const double d = ciede2000(labOf(seen({double(a.r), double(a.g), double(a.b)}, sight)),
                                           labOf(seen({double(b.r), double(b.g), double(b.b)}, sight)));
                EXPECT_GE(d, 20.0) << "states " << i << " and " << j << " under " << nameOf(sight);
            }
}

TEST(MasteryColours, EveryStateButNotMetHasAMarkOfItsOwn) {
    EXPECT_STREQ(kMasteryLooks[0].mark, "");
    // State 0 is the one without a mark. The rest are compared by text, not by pointer, and each
    // only with those before it, which still covers every pair.
    for (int i = 1; i < kMasteryCount; ++i) {
        EXPECT_STRNE(kMasteryLooks[i].mark, "") << i;
        for (int j = 1; j < i; ++j) EXPECT_STRNE(kMasteryLooks[i].mark, kMasteryLooks[j].mark) << i << " " << j;
    }
}

} // namespace
} // namespace yomineko
