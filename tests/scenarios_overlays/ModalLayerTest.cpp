// The yes/no dialog over a probe scene: which button reports to the delegate, what the
// dialog blocks, and its layout on normal and narrow screens.

#include "game/overlays/ModalLayer.h"

#include <gtest/gtest.h>

#include "OverlayFixture.h"
#include "game/overlays/ModalLayerDelegate.h"

namespace yomineko::test {
namespace {

constexpr const char* kMessage = "記録を消しますか？";

// Counts the calls of result(), the dialog's only report, so a test can tell one report from none
// or from two.
struct CountingDelegate : ModalLayerDelegate {
    void result() override { ++calls; }
    int calls = 0;
};

// Opens a dialog on the probe scene and finds its parts. The RefPtr keeps the dialog readable
// after it has removed itself. The dialog is given the address of the delegate member, so this
// object must stay in place and outlive any tap on the dialog.
struct OpenDialog {
    explicit OpenDialog(OverlayStage& stage, const char* message = kMessage) {
        dialog = ModalLayer::create();
        dialog->setDelegete(&delegate);
        // 1001 puts the dialog above the probe's own menu, which is at 0.
        stage.probe->addChild(dialog.get(), 1001);
        dialog->open(message);
        stage.frames(1);
    }
    eng::RefPtr<ModalLayer> dialog;
    CountingDelegate delegate;

    // front() needs at least one menu in the dialog; on an empty list it is undefined. The same
    // holds for label().
    eng::Menu* menu() const { return all<eng::Menu>(dialog.get()).front(); }
    // Yes is known by tag 100 and no by tag 105. A missing tag or another node type gives null,
    // which callers must check before use.
    eng::MenuItem* yes() const { return dynamic_cast<eng::MenuItem*>(menu()->getChildByTag(100)); }
    eng::MenuItem* no() const { return dynamic_cast<eng::MenuItem*>(menu()->getChildByTag(105)); }
    eng::ImageMenuItem* close() const { return itemWithPicture(dialog.get(), "util/btn_modalclose.png"); }
    // Searches only the dialog's direct children, unlike the finders for the menu, close button
    // and label, which go through the whole tree.
    eng::Sprite* window() const { return spriteWithPicture(dialog.get(), "util/modalwindow.png"); }
    eng::Label* label() const { return all<eng::Label>(dialog.get()).front(); }
};

// ---------------------------------------------------------------- buttons

struct ButtonCase {
    const char* name;
    int expectedCalls;
};

class DialogButtons : public ::testing::TestWithParam<ButtonCase> {};

// Taps one button and checks that the dialog leaves the scene and that only yes calls the
// delegate. A second tap on the same spot then proves that nothing of the dialog still takes
// touches.
TEST_P(DialogButtons, CloseTheDialogAndOnlyYesReports) {
    OverlayStage stage({640, 960, "ja"});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    OpenDialog open(stage);
    const std::string which = GetParam().name;
    // The casts to Node give the branches a common type, as close() returns an ImageMenuItem and
    // the others a MenuItem.
    eng::Node* button = which == "yes" ? open.yes() : which == "no" ? static_cast<eng::Node*>(open.no())
                                                                     : static_cast<eng::Node*>(open.close());
    ASSERT_NE(button, nullptr);

    ASSERT_TRUE(stage.tap(worldCentre(button)));
    EXPECT_EQ(open.delegate.calls, GetParam().expectedCalls);
    EXPECT_EQ(open.dialog->getParent(), nullptr) << "the dialog removes itself";
    // The probe's button fills the whole window, so a touch leaking through at any spot would be
    // counted here.
    EXPECT_EQ(stage.probe->buttonPresses, 0) << "the pressing touch stays in the dialog";

    // Gone for good: the same spot now reaches the scene, and nothing reports again.
    ASSERT_TRUE(stage.tap(worldCentre(button)));
    // The tap before this reads button after the dialog has left the scene, which works because
    // open.dialog still holds a reference.
    EXPECT_EQ(open.delegate.calls, GetParam().expectedCalls);
    EXPECT_EQ(stage.probe->buttonPresses, 1);
}

INSTANTIATE_TEST_SUITE_P(EachButton, DialogButtons,
                         ::testing::Values(ButtonCase{"yes", 1}, ButtonCase{"no", 0}, ButtonCase{"close", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogBlocking, TouchesOnTheDimAreaAndTheWindowReachNothingBelow) {
    OverlayStage stage({640, 960, "ja"});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    OpenDialog open(stage);
    const eng::Rect win = open.window()->getBoundingBox();
    const std::vector<eng::Vec2> spots = {
        {5.f, 5.f},                                       // dim corner
        {315.f, 475.f},                                   // other dim corner
        {win.getMidX(), win.getMaxY() - 8.f},             // window, top middle
        {win.getMinX() + 8.f, win.getMidY()},             // window, left edge
        worldCentre(open.label()),                        // the message
    };
    // Each spot gets a plain tap and then a drag that is released at (1, 1), so the dialog must
    // also hold on to a touch that ends elsewhere.
    for (const eng::Vec2& p : spots) {
        ASSERT_TRUE(stage.tap(p));
        ASSERT_TRUE(stage.session->run("down " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nmove 1 1\nup 1 1"));
    }
    EXPECT_EQ(stage.probe->buttonPresses, 0);
    // The probe's listener counts every touch that begins, even one that presses no button, so
    // this is stricter than the button count.
    EXPECT_EQ(stage.probe->touchesHeard, 0);
    EXPECT_EQ(open.delegate.calls, 0);
    EXPECT_NE(open.dialog->getParent(), nullptr) << "only the buttons close it";
}

// The stage adds its log sink at the end of its constructor, so only lines written after that are
// counted, and logCount wants the whole line to match. The delegate is a plain member of open, so
// the dialog may keep its address but never delete it.
TEST(DialogBlocking, OpenLogsOnceAndDelegateIsNotOwned) {
    OverlayStage stage({640, 960, "ja"});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    OpenDialog open(stage);
    EXPECT_EQ(stage.logCount("LOAD START"), 1);
    EXPECT_EQ(open.dialog->getDelegete(), &open.delegate);
}

// Builds the dialog by hand because OpenDialog always sets a delegate.
TEST(DialogBlocking, WithoutDelegateYesStillCloses) {
    OverlayStage stage({640, 960, "ja"});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    eng::RefPtr<ModalLayer> dialog = ModalLayer::create();
    stage.probe->addChild(dialog.get(), 1001);
    dialog->open(kMessage);
    stage.frames(1);
    ASSERT_TRUE(stage.tap(worldCentre(all<eng::Menu>(dialog.get()).front()->getChildByTag(100))));
    EXPECT_EQ(dialog->getParent(), nullptr);
}

// ---------------------------------------------------------------- layout

struct LayoutCase {
    Screen screen;
    bool narrow;
};

class DialogLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DialogLayout, FollowsTheWindowAndTheVisibleArea) {
    OverlayStage stage(GetParam().screen);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    const bool narrow = GetParam().narrow;
    const eng::Size v = stage.visibleSize();
    const float ox = stage.visibleOrigin().x;
    // Guards the table itself: a screen listed as narrow must really have a visible width below
    // 250, or the expected numbers below would be the wrong set.
    ASSERT_EQ(v.width < 250.f, narrow) << "visible width " << v.width;
    OpenDialog open(stage);

    eng::Sprite* window = open.window();
    ASSERT_NE(window, nullptr);
    // This is the unscaled size. At scale 0.8 a window 200 high reaches only 80 below its middle,
    // not 100, so the narrow layout needs its own offsets: yes and no rise by 70 instead of 55,
    // and close moves 30 inwards and 15 down.
    const eng::Size ws = window->getContentSize();
    EXPECT_FLOAT_EQ(window->getScaleX(), narrow ? 0.8f : 1.f);
    EXPECT_FLOAT_EQ(window->getPositionX(), ox + v.width / 2.f);
    EXPECT_FLOAT_EQ(window->getPositionY(), v.height / 2.f);

    const float rise = narrow ? 70.f : 55.f;
    EXPECT_FLOAT_EQ(open.yes()->getPositionX(), ox + v.width / 2.f - 50.f);
    EXPECT_FLOAT_EQ(open.no()->getPositionX(), ox + v.width / 2.f + 50.f);
    EXPECT_FLOAT_EQ(open.yes()->getPositionY(), v.height / 2.f - ws.height / 2.f + rise);
    EXPECT_FLOAT_EQ(open.no()->getPositionY(), open.yes()->getPositionY());

    const eng::Size cs = open.close()->getContentSize();
    EXPECT_FLOAT_EQ(open.close()->getPositionX(),
                    ox + v.width / 2.f + ws.width / 2.f - cs.width / 2.f - (narrow ? 30.f : 0.f));
    EXPECT_FLOAT_EQ(open.close()->getPositionY(), v.height / 2.f + ws.height / 2.f - cs.height / 2.f - (narrow ? 15.f : 0.f));

    eng::Label* label = open.label();
    EXPECT_FLOAT_EQ(label->getFontSize(), narrow ? 18.f : 23.f);
    EXPECT_FLOAT_EQ(label->getPositionX(), ox + v.width / 2.f);
    EXPECT_FLOAT_EQ(label->getPositionY(), v.height / 2.f + 20.f);
    EXPECT_EQ(label->getHorizontalAlignment(), eng::TextHAlignment::Center);
    EXPECT_EQ(label->getTextColor(), eng::Color4B(0, 0, 0, 255));
    // The message may be as wide as both buttons plus 20, with half a point for rounding: buttons
    // 100 wide allow 220.5.
    EXPECT_LE(label->getContentSize().width, 2.f * open.yes()->getContentSize().width + 20.f + 0.5f);

    // Drawing order: dim 1, window 2, buttons and message 3; the dim covers the window size.
    EXPECT_EQ(window->getLocalZOrder(), 2);
    EXPECT_EQ(open.menu()->getLocalZOrder(), 3);
    EXPECT_EQ(label->getLocalZOrder(), 3);
    auto dims = all<eng::ColorLayer>(open.dialog.get());
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(dims[0]->getLocalZOrder(), 1);
    EXPECT_EQ(dims[0]->getContentSize(), eng::Director::getInstance().getWinSize());
    EXPECT_EQ(dims[0]->getOpacity(), 160);
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogLayout,
                         ::testing::Values(LayoutCase{{640, 960, "ja"}, false}, LayoutCase{{1080, 1920, "ja"}, false},
                                           LayoutCase{{1536, 2048, "ja"}, false}, LayoutCase{{1080, 2340, "ja"}, true}),
                         [](const auto& info) { return screenName(info.param.screen); });

class DialogLongMessage : public ::testing::TestWithParam<Screen> {};

// Measures a short message first to learn the height of one line on this screen, then opens a long
// one and compares. Only the left and right edges are checked against the window, not top and
// bottom.
TEST_P(DialogLongMessage, WrapsCentredInsideTheWindow) {
    OverlayStage stage(GetParam());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    OpenDialog shortOne(stage, "Do you want to delete records?");
    const float oneLine = shortOne.label()->getContentSize().height;
    // The first dialog has to go before the second opens, so that the two do not lie on top of
    // each other.
    shortOne.dialog->removeFromParent(true);

    OpenDialog open(stage, "Do you want to delete records? Every stamp, point and item of this grade "
                           "will be gone and the cat starts again from the beginning.");
    eng::Label* label = open.label();
    EXPECT_GT(label->getContentSize().height, oneLine * 1.5f) << "wraps onto several lines";
    EXPECT_LE(label->getContentSize().width, 2.f * open.yes()->getContentSize().width + 20.f + 0.5f);
    const eng::Rect text = label->getBoundingBox();
    const eng::Rect win = open.window()->getBoundingBox();
    EXPECT_GE(text.getMinX(), win.getMinX());
    EXPECT_LE(text.getMaxX(), win.getMaxX());
    EXPECT_NEAR(text.getMidX(), win.getMidX(), 0.5f) << "centred";
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogLongMessage,
                         ::testing::Values(Screen{640, 960, "en"}, Screen{1080, 2340, "en"}),
                         [](const auto& info) { return screenName(info.param); });

// ---------------------------------------------------------------- pictures by language

class DialogPictures : public ::testing::TestWithParam<const char*> {};

TEST_P(DialogPictures, YesAndNoCarryTheLanguageValue) {
    const std::string language = GetParam();
    OverlayStage stage({640, 960, GetParam()});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    // Comes after the stage, which passes the language to the session. The strings table is loaded
    // once per process, so a later case in the same process may still read the earlier language.
    SKIP_UNLESS_LANGUAGE(GetParam());
    OpenDialog open(stage);
    EXPECT_EQ(dynamic_cast<eng::ImageMenuItem*>(open.yes())->getNormalImageName(), "util/btn_yes_" + language + ".png");
    EXPECT_EQ(dynamic_cast<eng::ImageMenuItem*>(open.no())->getNormalImageName(), "util/btn_no_" + language + ".png");
    // The name would match even for a picture that failed to load, so the width is checked as
    // well.
    EXPECT_GT(open.yes()->getContentSize().width, 0.f) << "the picture ships";
    EXPECT_GT(open.no()->getContentSize().width, 0.f) << "the picture ships";
}

// When both cases run in one process, the one whose language is not in the table is skipped, not
// failed.
INSTANTIATE_TEST_SUITE_P(Languages, DialogPictures, ::testing::Values("ja", "en"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace yomineko::test
