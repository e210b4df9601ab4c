/*
 * Checks text labels by their laid-out size in points, their wrapped lines, their raster count and
 * the pixels they leave in a frame. The first fixture lays labels out with no view of its own and
 * draws them under a throwaway root node. The second installs a view for one of several screen
 * sizes in the shared Director before drawing, and clears it after the test. Layout belongs to
 * construction and the setters, while the raster count may grow only when a frame is drawn, so the
 * tests read it before and after draws.
 */
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/View.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace {

class Labels : public rendertest::RenderTest {
protected:
    // Puts the label under a temporary root, since drawFrame renders a node tree. The label is
    // detached again so that the next call can add it to a fresh root; the caller's RefPtr keeps
    // it alive in between.
    void draw(eng::Label* label) {
        eng::RefPtr<eng::Node> root(eng::Node::create());
        root->addChild(label);
        drawFrame(root.get(), 640, 960);
        root->removeChild(label, false);
    }
};

// Zero size must hold both for a label created empty and for one emptied later, so the text goes
// from empty to one character and back.
TEST_F(Labels, EmptyTextHasNoSize) {
    eng::RefPtr<eng::Label> l(eng::Label::createWithSystemFont("", "Droid Sans", 20));
    EXPECT_EQ(l->getContentSize(), eng::Size::ZERO);
    l->setString("あ");
    EXPECT_GT(l->getContentSize().width, 0);
    l->setString("");
    EXPECT_EQ(l->getContentSize(), eng::Size::ZERO);
    // The empty label is really drawn before the count is read, so the zero shows that a frame
    // makes no raster for it, not merely that no frame took place.
    draw(l.get());
    EXPECT_EQ(l->getRasterCount(), 0u);
}

TEST_F(Labels, SizeInPointsFollowsTextAndFontSize) {
    eng::RefPtr<eng::Label> small(eng::Label::createWithSystemFont("かんじ", "Droid Sans", 20));
    eng::RefPtr<eng::Label> big(eng::Label::createWithSystemFont("かんじ", "Droid Sans", 40));
    eng::RefPtr<eng::Label> longer(eng::Label::createWithSystemFont("かんじかんじ", "Droid Sans", 20));
    // Three full-width characters at 20 points are about 60 points wide.
    EXPECT_NEAR(small->getContentSize().width, 60, 6);
    // The bounds are 0.9 and 1.8 times the 20 point font size, which leaves room for the font's
    // ascent and descent but keeps the text to a single line.
    EXPECT_GT(small->getContentSize().height, 18);
    EXPECT_LT(small->getContentSize().height, 36);
    // Doubling the font size and doubling the character count must both double the width; 3 points
    // of slack are left for glyph measurements that don't scale exactly.
    EXPECT_NEAR(big->getContentSize().width, 2 * small->getContentSize().width, 3);
    EXPECT_NEAR(longer->getContentSize().width, 2 * small->getContentSize().width, 3);
    // Compared exactly: with the same font and size, the height of one line must not depend on how
    // much text it holds.
    EXPECT_EQ(longer->getContentSize().height, small->getContentSize().height);
}

TEST_F(Labels, LongTextWrapsToTheLineWidth) {
    const std::string text = "ながいぶんしょうはなんぎょうにもわかれてまんなかにそろうにゃ";
    eng::RefPtr<eng::Label> one(eng::Label::createWithSystemFont(text, "Droid Sans", 20));
    eng::RefPtr<eng::Label> wrapped(eng::Label::createWithSystemFont(text, "Droid Sans", 20, eng::Size::ZERO,
                                                                     eng::TextHAlignment::Center,
                                                                     eng::TextVAlignment::Center));
    // A set width becomes the content width itself, even when no line fills it, so the next check
    // is for exactly 100.
    wrapped->setWidth(100);
    EXPECT_EQ(wrapped->getContentSize().width, 100);
    // 29 characters of 20 points in lines of 100 points: 6 lines.
    float lineH = one->getContentSize().height;
    // Half a line of slack on each side of six: five lines would fall under 5.5 line heights and
    // seven would pass 6.5.
    EXPECT_GT(wrapped->getContentSize().height, 5.5f * lineH);
    EXPECT_LT(wrapped->getContentSize().height, 6.5f * lineH);
    // Latin words stay whole.
    eng::RefPtr<eng::Label> words(eng::Label::createWithSystemFont("Opened Play Store page.", "Droid Sans", 20));
    words->setWidth(90);
    // The factors multiply to two line heights, with the height taken from the Japanese label
    // above, so a label left on one line at 90 points fails.
    EXPECT_GE(words->getContentSize().height, 2.5f * lineH * 0.8f);
}

// The game's wrapped texts in the real font, at the line widths their screens give them.
struct WrapCase {
    const char* text;
    float fontSize;
    float width; // points
    // Expected lines from top to bottom. Newlines and the spaces at a break belong to no line,
    // while a space inside a line, as in "Play Store", is kept.
    std::vector<std::string> lines;
};

TEST_F(Labels, WrapsTheGamesTextsAtPhraseEnds) {
    // The nine characters of the reset text take about 9 * 23 = 207 points, too wide for 172, and
    // at 18 points about 162, too wide for 124. The six after を need about 138 and 108, so two
    // lines are enough in both cases. In the last row the newline forces a break of its own on top
    // of the wrapped one.
    const WrapCase cases[] = {
        {"記録を消しますか？", 23, 172, {"記録を", "消しますか？"}},       // reset dialog
        {"記録を消しますか？", 18, 124, {"記録を", "消しますか？"}},       // reset dialog, narrow screen
        {"Playストアにジャンプしました", 28, 170, {"Playストア", "にジャンプ", "しました"}}, // web notice
        {"Opened Play Store page.", 28, 170, {"Opened", "Play Store", "page."}},
        {"記録を消しますか？\nはい", 23, 172, {"記録を", "消しますか？", "はい"}},
    };
    for (const WrapCase& c : cases) {
        eng::RefPtr<eng::Label> l(eng::Label::createWithSystemFont(c.text, "Droid Sans", c.fontSize));
        l->setWidth(c.width);
        EXPECT_EQ(l->getLines(), c.lines) << c.text << " at " << c.fontSize << " pt in " << c.width;
    }
}

TEST_F(Labels, RasterisesOnlyWhenTheTextChanges) {
    eng::RefPtr<eng::Label> l(eng::Label::createWithSystemFont("1/10", "Droid Sans", 15));
    draw(l.get());
    EXPECT_EQ(l->getRasterCount(), 1u);
    draw(l.get());
    // Setting an equal string, or changing colour and opacity, must leave the existing raster
    // valid, so the draw that follows keeps the count at 1.
    l->setString("1/10");
    l->setTextColor(eng::Color4B(255, 0, 0, 255));
    l->setColor(eng::Color3B(61, 27, 15));
    l->setOpacity(100);
    draw(l.get());
    EXPECT_EQ(l->getRasterCount(), 1u);
    // Two text changes before one draw cost a single raster: the count goes from 1 to 2, not to 3.
    l->setString("2/10");
    l->setString("3/10");
    EXPECT_EQ(l->getRasterCount(), 1u); // nothing rendered until drawn
    draw(l.get());
    EXPECT_EQ(l->getRasterCount(), 2u);
}

TEST_F(Labels, KanaKanjiAndFullWidthMarksHaveGlyphs) {
    eng::RefPtr<eng::Label> l(eng::Label::createWithSystemFont("その調子だにゃ！？ Playストア", "Droid Sans", 23));
    EXPECT_TRUE(l->canRenderAllGlyphs());
    // The shipped game font, when the resource tree has been built.
    std::string shipped = std::string(YK_RESOURCE_DIR) + "/fonts/BRONSAFONT_B.ttf";
    // When the file is absent this half is skipped and the test still passes on the system font
    // alone.
    if (std::filesystem::exists(shipped)) {
        eng::RefPtr<eng::Label> g(eng::Label::createWithTTF("かんじ漢字！？", shipped, 30));
        EXPECT_TRUE(g->canRenderAllGlyphs());
        EXPECT_GT(g->getContentSize().width, 0);
    }
}

// A font that can't be found must not leave the label empty: it still gets a width and one raster.
TEST_F(Labels, MissingFontFallsBackAndStillDraws) {
    eng::RefPtr<eng::Label> l(eng::Label::createWithTTF("ねこ", "NoSuchFont.ttf", 20));
    EXPECT_GT(l->getContentSize().width, 0);
    // The requested name has to appear in the log, so that the fallback doesn't go unnoticed.
    EXPECT_TRUE(logged("NoSuchFont.ttf"));
    draw(l.get());
    EXPECT_EQ(l->getRasterCount(), 1u);
}

// Dimensions given at creation win over the measured text: "abc" at 12 points is far smaller than
// 200 x 50, yet the size must be exactly that.
TEST_F(Labels, FixedDimensionsAreTheContentSize) {
    eng::RefPtr<eng::Label> l(eng::Label::createWithSystemFont("abc", "Droid Sans", 12, eng::Size(200, 50),
                                                               eng::TextHAlignment::Right, eng::TextVAlignment::Bottom));
    EXPECT_EQ(l->getContentSize(), eng::Size(200, 50));
}

// Screens the game runs on, as pixel frames of the 320 x 480 design in a no-border view.
struct Screen {
    int width, height;
    // The larger of width / 320 and height / 480, because a no-border view scales the design until
    // it covers the frame. For 1080 x 2340 these are 3.375 and 4.875, so the value is 4.875.
    float pixelScale; // pixels per point the view gives
};
constexpr Screen kScreens[] = {
    {640, 960, 2.f}, {320, 480, 1.f}, {1080, 1620, 3.375f}, {1080, 1920, 4.f}, {1080, 2340, 4.875f}, {1536, 2048, 4.8f},
};

struct LayoutCase {
    const char* text;
    float fontSize;
    // ZERO lets the text decide the size; other dimensions become the content size whatever the
    // text needs.
    eng::Size dimensions;
    float width; // points, 0 = no wrapping
    eng::TextHAlignment hAlign;
    eng::TextVAlignment vAlign;
};
// Between them the rows cover unwrapped, wrapped, newline and fixed-size text and each alignment
// used here. The reference results are looked up by row index, so both loops must walk the table
// in the same order.
const LayoutCase kLayoutCases[] = {
    {"1/10", 15, eng::Size::ZERO, 0, eng::TextHAlignment::Left, eng::TextVAlignment::Top}, // quiz counter
    {"記録を消しますか？", 23, eng::Size::ZERO, 172, eng::TextHAlignment::Center, eng::TextVAlignment::Center},
    {"Playストアにジャンプしました", 28, eng::Size::ZERO, 170, eng::TextHAlignment::Center, eng::TextVAlignment::Top},
    {"Opened Play Store page.", 28, eng::Size::ZERO, 170, eng::TextHAlignment::Left, eng::TextVAlignment::Top},
    {"ながいぶんしょうはなんぎょうにもわかれてまんなかにそろうにゃ", 20, eng::Size::ZERO, 100,
     eng::TextHAlignment::Right, eng::TextVAlignment::Bottom},
    {"その調子だにゃ！\nPlayストア", 21, eng::Size::ZERO, 0, eng::TextHAlignment::Center, eng::TextVAlignment::Top},
    {"abc", 12, eng::Size(200, 50), 0, eng::TextHAlignment::Right, eng::TextVAlignment::Bottom},
};

class LabelsOnScreens : public rendertest::RenderTest {
protected:
    // The Director is shared by the whole process, so a view left in it would set the pixel scale
    // for later tests.
    void TearDown() override {
        eng::Director::getInstance().setView(nullptr);
        rendertest::RenderTest::TearDown();
    }
    // Makes `screen` the director's view, as the game's host does before building scenes.
    void useScreen(const Screen& screen) {
        eng::View* view = eng::View::create("screen");
        view->setFrameSize(static_cast<float>(screen.width), static_cast<float>(screen.height));
        view->setDesignResolutionSize(320, 480, eng::ResolutionPolicy::NoBorder);
        // Checked before the view is installed, so a wrong scale in the table shows up here rather
        // than as a puzzling size or pixel mismatch later.
        ASSERT_EQ(std::max(view->getScaleX(), view->getScaleY()), screen.pixelScale);
        eng::Director::getInstance().setView(view);
    }
    static eng::RefPtr<eng::Label> make(const LayoutCase& c) {
        eng::RefPtr<eng::Label> l(eng::Label::createWithSystemFont(c.text, "Droid Sans", c.fontSize, c.dimensions,
                                                                   c.hAlign, c.vAlign));
        // A width of 0 in the table means that setWidth is not called at all, which keeps the
        // label unwrapped.
        if (c.width > 0) l->setWidth(c.width);
        return l;
    }
};

// Positions the game derives from a label's size (the counter at top - height) and the
// golden dumps must not move between screens: layout is the same at every pixel scale.
TEST_F(LabelsOnScreens, SizeAndLinesAreTheSameOnEveryScreen) {
    // References are measured before the first useScreen, so they don't depend on any entry of
    // kScreens.
    std::vector<eng::Size> sizes;
    std::vector<std::vector<std::string>> lines;
    for (const LayoutCase& c : kLayoutCases) {
        eng::RefPtr<eng::Label> l = make(c);
        sizes.push_back(l->getContentSize());
        lines.push_back(l->getLines());
        EXPECT_GT(sizes.back().width, 0) << c.text;
    }
    for (const Screen& screen : kScreens) {
        useScreen(screen);
        for (size_t i = 0; i < std::size(kLayoutCases); ++i) {
            const LayoutCase& c = kLayoutCases[i];
            // A new label for each screen, so one frame must give exactly one raster. The size is
            // read after drawing, which also catches a raster at the pixel scale changing the
            // layout.
            eng::RefPtr<eng::Label> l = make(c);
            eng::RefPtr<eng::Node> root(eng::Node::create());
            root->addChild(l.get());
            drawFrame(root.get(), screen.width, screen.height);
            EXPECT_EQ(l->getRasterCount(), 1u);
            const eng::Size got = l->getContentSize();
            EXPECT_EQ(got, sizes[i]) << c.text << " on " << screen.width << "x" << screen.height << ": " << got.width
                                     << " x " << got.height << " points, not " << sizes[i].width << " x "
                                     << sizes[i].height;
            EXPECT_EQ(l->getLines(), lines[i]) << c.text << " on " << screen.width << "x" << screen.height;
        }
    }
}

// The same label moved to another screen keeps its size and is drawn again, once, at the new scale.
TEST_F(LabelsOnScreens, ChangingScreenRedrawsButKeepsTheSize) {
    eng::RefPtr<eng::Label> l(eng::Label::createWithSystemFont("1/10", "Droid Sans", 15));
    const eng::Size size = l->getContentSize();
    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(l.get());
    unsigned rasters = 0;
    for (const Screen& screen : kScreens) {
        useScreen(screen);
        drawFrame(root.get(), screen.width, screen.height);
        // The second frame at an unchanged scale must reuse the raster. Neighbouring entries of
        // kScreens differ in scale, so the count rises by one for each screen and not by two.
        drawFrame(root.get(), screen.width, screen.height);
        EXPECT_EQ(l->getRasterCount(), ++rasters) << screen.width << "x" << screen.height;
        EXPECT_EQ(l->getContentSize(), size) << screen.width << "x" << screen.height;
    }
}

// The raster, made at the screen's pixel scale, fills the laid-out box: ink stays inside it
// and reaches close to its edges, on every screen.
TEST_F(LabelsOnScreens, InkFillsTheLaidOutBoxOnEveryScreen) {
    const eng::Color4B black(0, 0, 0, 255), white(255, 255, 255, 255);
    for (const Screen& screen : kScreens) {
        useScreen(screen);
        eng::RefPtr<eng::Node> root(eng::Node::create());
        // The black layer covers the whole design, so a pixel that differs clearly from black can
        // be counted as ink of the white label.
        root->addChild(eng::ColorLayer::create(black, 320, 480));
        eng::Label* l = eng::Label::createWithSystemFont("1/10 漢", "Droid Sans", 30);
        l->setTextColor(white);
        l->setPosition(160, 240);
        root->addChild(l);
        drawFrame(root.get(), screen.width, screen.height);
        // No-border view: the design is centred and the overflowing axis cut.
        const float s = screen.pixelScale;
        // Where the design's corner falls in the frame, negative on the cut axis. At 1080 x 1920
        // the scale is 4, so ox = (1080 - 1280) / 2 = -100 and oy = 0.
        const float ox = (screen.width - 320 * s) / 2, oy = (screen.height - 480 * s) / 2;
        const eng::Rect box = l->getBoundingBox();
        const float left = ox + box.getMinX() * s, right = ox + box.getMaxX() * s;
        // Node coordinates grow upwards and pixel rows downwards, so the box's largest y gives its
        // top row.
        const float top = oy + (480 - box.getMaxY()) * s, bottom = oy + (480 - box.getMinY()) * s;
        // The extents start inside out, so the first ink pixel sets all four; inkRight still at -1
        // after the scan means that nothing was drawn.
        int inkLeft = screen.width, inkRight = -1, inkTop = screen.height, inkBottom = -1;
        // The scan goes 8 pixels beyond the box so that ink spilling out of it is noticed, and is
        // clamped to the frame so that pixel() is asked only for positions inside it.
        for (int y = std::max(0, int(top) - 8); y < std::min(screen.height, int(bottom) + 8); ++y)
            for (int x = std::max(0, int(left) - 8); x < std::min(screen.width, int(right) + 8); ++x)
                if (!near(pixel(x, y), black, 40)) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        const std::string where = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        ASSERT_GE(inkRight, 0) << where;
        // One pixel of slack on each side, since box edges can fall between pixels while ink
        // positions are whole.
        EXPECT_GE(inkLeft, left - 1) << where;
        EXPECT_LE(inkRight, right + 1) << where;
        EXPECT_GE(inkTop, top - 1) << where;
        EXPECT_LE(inkBottom, bottom + 1) << where;
        // Ink reaches within a few points of the box's sides (glyph bearings) on every screen.
        EXPECT_LT(inkLeft - left, 4 * s) << where;
        // The allowance grows with the scale: 4 pixels at 320 x 480, 19.5 at 1080 x 2340.
        EXPECT_LT(right - inkRight, 4 * s) << where;
    }
}

} // namespace
