#include <filesystem>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace {

class Labels : public rendertest::RenderTest {
protected:
    void draw(eng::Label* label) {
        eng::RefPtr<eng::Node> root(eng::Node::create());
        root->addChild(label);
        drawFrame(root.get(), 640, 960);
        root->removeChild(label, false);
    }
};

TEST_F(Labels, EmptyTextHasNoSize) {
    eng::RefPtr<eng::Label> l(eng::Label::createWithSystemFont("", "Droid Sans", 20));
    EXPECT_EQ(l->getContentSize(), eng::Size::ZERO);
    l->setString("あ");
    EXPECT_GT(l->getContentSize().width, 0);
    l->setString("");
    EXPECT_EQ(l->getContentSize(), eng::Size::ZERO);
    draw(l.get());
    EXPECT_EQ(l->getRasterCount(), 0u);
}

TEST_F(Labels, SizeInPointsFollowsTextAndFontSize) {
    eng::RefPtr<eng::Label> small(eng::Label::createWithSystemFont("かんじ", "Droid Sans", 20));
    eng::RefPtr<eng::Label> big(eng::Label::createWithSystemFont("かんじ", "Droid Sans", 40));
    eng::RefPtr<eng::Label> longer(eng::Label::createWithSystemFont("かんじかんじ", "Droid Sans", 20));
    // Three full-width characters at 20 points are about 60 points wide.
    EXPECT_NEAR(small->getContentSize().width, 60, 6);
    EXPECT_GT(small->getContentSize().height, 18);
    EXPECT_LT(small->getContentSize().height, 36);
    EXPECT_NEAR(big->getContentSize().width, 2 * small->getContentSize().width, 3);
    EXPECT_NEAR(longer->getContentSize().width, 2 * small->getContentSize().width, 3);
    EXPECT_EQ(longer->getContentSize().height, small->getContentSize().height);
}

TEST_F(Labels, LongTextWrapsToTheLineWidth) {
    const std::string text = "ながいぶんしょうはなんぎょうにもわかれてまんなかにそろうにゃ";
    eng::RefPtr<eng::Label> one(eng::Label::createWithSystemFont(text, "Droid Sans", 20));
    eng::RefPtr<eng::Label> wrapped(eng::Label::createWithSystemFont(text, "Droid Sans", 20, eng::Size::ZERO,
                                                                     eng::TextHAlignment::Center,
                                                                     eng::TextVAlignment::Center));
    wrapped->setWidth(100);
    EXPECT_EQ(wrapped->getContentSize().width, 100);
    // 29 characters of 20 points in lines of 100 points: 6 lines.
    float lineH = one->getContentSize().height;
    EXPECT_GT(wrapped->getContentSize().height, 5.5f * lineH);
    EXPECT_LT(wrapped->getContentSize().height, 6.5f * lineH);
    // Latin words stay whole.
    eng::RefPtr<eng::Label> words(eng::Label::createWithSystemFont("Opened Play Store page.", "Droid Sans", 20));
    words->setWidth(90);
    EXPECT_GE(words->getContentSize().height, 2.5f * lineH * 0.8f);
}

// The game's wrapped texts in the real font, at the line widths their screens give them.
struct WrapCase {
    const char* text;
    float fontSize;
    float width; // points
    std::vector<std::string> lines;
};

TEST_F(Labels, WrapsTheGamesTextsAtPhraseEnds) {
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
    l->setString("1/10");
    l->setTextColor(eng::Color4B(255, 0, 0, 255));
    l->setColor(eng::Color3B(61, 27, 15));
    l->setOpacity(100);
    draw(l.get());
    EXPECT_EQ(l->getRasterCount(), 1u);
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
    if (std::filesystem::exists(shipped)) {
        eng::RefPtr<eng::Label> g(eng::Label::createWithTTF("かんじ漢字！？", shipped, 30));
        EXPECT_TRUE(g->canRenderAllGlyphs());
        EXPECT_GT(g->getContentSize().width, 0);
    }
}

TEST_F(Labels, MissingFontFallsBackAndStillDraws) {
    eng::RefPtr<eng::Label> l(eng::Label::createWithTTF("ねこ", "NoSuchFont.ttf", 20));
    EXPECT_GT(l->getContentSize().width, 0);
    EXPECT_TRUE(logged("NoSuchFont.ttf"));
    draw(l.get());
    EXPECT_EQ(l->getRasterCount(), 1u);
}

TEST_F(Labels, FixedDimensionsAreTheContentSize) {
    eng::RefPtr<eng::Label> l(eng::Label::createWithSystemFont("abc", "Droid Sans", 12, eng::Size(200, 50),
                                                               eng::TextHAlignment::Right, eng::TextVAlignment::Bottom));
    EXPECT_EQ(l->getContentSize(), eng::Size(200, 50));
}

} // namespace
