// The in-app web page over a probe scene: which addresses it shows and which it hands to
// the host, its two layouts, its notice by language, its close buttons and its callbacks.

#include <algorithm>
#include "game/overlays/WebView.h"

#include <gtest/gtest.h>

#include "OverlayFixture.h"

namespace yomineko::test {
namespace {

constexpr const char* kInfoPage = "https://apps.orvik.example/app.html?app=jp.yomineko&ver=1.0";

// Opens an address the way the tests need it: load first, then attach to the probe scene, then run
// one frame. The finders look the nodes up anew at each call, so they reflect the page as it is at
// that moment.
struct OpenPage {
    OpenPage(OverlayStage& stage, const std::string& address) {
        page = WebView::create();
        // EXPECT and not ASSERT, since a fatal assertion returns from its function and can't be
        // used in a constructor. Load is expected to return true for addresses passed to the host
        // as well.
        EXPECT_TRUE(page->load(address.c_str()));
        stage.probe->addChild(page.get(), 1120);
        stage.frames(1);
    }
    // Holds a reference of its own, so the page can still be asked for its parent after a close
    // button has taken it out of the scene.
    eng::RefPtr<WebView> page;

    // Null when the page holds no web view, which is the case for an address given to the host.
    eng::EmbeddedWebView* web() const {
        auto views = all<eng::EmbeddedWebView>(page.get());
        return views.empty() ? nullptr : views.front();
    }
    // The header's picture has no language in its name, which tells it from the notice's close
    // button.
    eng::ImageMenuItem* headerClose() const { return itemWithPicture(page.get(), "util/btn_close.png"); }
    eng::Sprite* logo() const { return spriteWithPicture(page.get(), "util/orviklogo.png"); }
    // Looks among the page's direct children, so the notice has to stay one for this to find it.
    eng::Sprite* notice() const { return spriteWithPicture(page.get(), "util/modalwindow.png"); }
    // Needs a page that shows something: with no label the list is empty and front() is undefined.
    eng::Label* text() const { return all<eng::Label>(page.get()).front(); }
};

// ---------------------------------------------------------------- which addresses

struct AddressCase {
    const char* name;
    const char* address;
    // True if the page should show the address itself, false if the host should get it.
    bool web;
};

class PageAddresses : public ::testing::TestWithParam<AddressCase> {};

// Checks the address test on its own and then what load really does with the same address, so the
// two can't drift apart.
TEST_P(PageAddresses, WebAddressesShowOthersGoToTheHost) {
    OverlayStage stage({640, 960, "ja"});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    const AddressCase& c = GetParam();
    EXPECT_EQ(WebView::isWebAddress(c.address), c.web);
    OpenPage open(stage, c.address);
    const auto handed = stage.session->eventsOf("host", "openUri");
    if (c.web) {
        EXPECT_TRUE(handed.empty());
        ASSERT_NE(open.web(), nullptr);
        EXPECT_EQ(open.web()->getURL(), c.address);
    } else {
        // Exactly one event, because the next line reads its first argument and a second one would
        // mean the address was handed over twice.
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0].args.at(0).get<std::string>(), c.address);
        EXPECT_EQ(open.page->getChildrenCount(), 0u) << "nothing is shown";
        // The empty layer takes no touches.
        ASSERT_TRUE(stage.tap({160.f, 240.f}));
        // The probe's full-screen button gets the tap, so the layer left in the scene doesn't
        // block it.
        EXPECT_EQ(stage.probe->buttonPresses, 1);
    }
}

// The scheme at the very start decides, in upper or lower case. A store link inside a web
// address's query leaves it a web address, and a web fallback inside a market or intent link
// doesn't make it one. An empty address goes to the host too, as an empty string.
INSTANTIATE_TEST_SUITE_P(
    Addresses, PageAddresses,
    ::testing::Values(
        AddressCase{"info_page", kInfoPage, true}, AddressCase{"plain_http", "http://example.org/", true},
        AddressCase{"upper_case_scheme", "HTTPS://EXAMPLE.ORG/", true},
        AddressCase{"mixed_case_scheme", "Http://example.org/", true},
        AddressCase{"web_with_store_link_in_query", "https://example.org/?next=market://details?id=a", true},
        AddressCase{"store_link", "market://details?id=jp.yomineko", false},
        AddressCase{"store_link_with_web_fallback", "market://details?id=a&url=https://example.org/", false},
        AddressCase{"intent_with_web_fallback",
                    "intent://scan/#Intent;scheme=zxing;S.browser_fallback_url=https://example.org;end", false},
        AddressCase{"mail", "mailto:someone@example.org", false}, AddressCase{"empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- layouts

struct PageLayoutCase {
    Screen screen;
    bool wide;
};

class PageLayout : public ::testing::TestWithParam<PageLayoutCase> {};

// Positions are worked out from the visible area's origin and size, not from fixed numbers, so one
// body serves every screen in the list. The header is at the top in the tall layout and at the
// bottom in the wide one.
TEST_P(PageLayout, PlacesHeaderLogoWebViewAndNotice) {
    OverlayStage stage(GetParam().screen);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    const eng::Size v = stage.visibleSize();
    const eng::Vec2 o = stage.visibleOrigin();
    OpenPage open(stage, kInfoPage);
    const bool wide = GetParam().wide;
    EXPECT_EQ(open.page->isWideLayout(), wide);

    eng::ImageMenuItem* close = open.headerClose();
    ASSERT_NE(close, nullptr);
    const float ch = close->getContentSize().height;
    eng::EmbeddedWebView* web = open.web();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(web->getLocalZOrder(), 100);
    const eng::Rect page = worldBox(web), closeBox = worldBox(close), logoBox = worldBox(open.logo());
    if (!wide) {
        // The header hangs from the visible top (no empty band over it), the page right under it.
        const float top = o.y + v.height;
        EXPECT_EQ(close->getPosition(), eng::Vec2(o.x + 20.f, top - 23.f));
        EXPECT_EQ(open.logo()->getPosition(), eng::Vec2(o.x + v.width - 50.f, top - 20.f));
        // The 25 is more than the 23 the button's position is down from the top. With the page's
        // top at the button's lower edge, ch / 2 + 2 points stay free under the page.
        EXPECT_EQ(web->getContentSize(), eng::Size(v.width, v.height - ch - 25.f));
        // The page's top meets whichever of the two header pictures reaches lower, so it clears
        // both.
        EXPECT_NEAR(page.getMaxY(), std::min(closeBox.getMinY(), logoBox.getMinY()), 0.01f);
        EXPECT_FLOAT_EQ(web->getPositionX(), o.x + v.width / 2.f);
        EXPECT_FLOAT_EQ(open.notice()->getScaleX(), 0.95f);
        EXPECT_FLOAT_EQ(open.notice()->getScaleY(), 0.95f);
    } else {
        // From a button height of 30 up, half the height wins and the button's lower edge rests on
        // the visible bottom: a height of 40 puts it at 20. A smaller button stays at 15.
        EXPECT_EQ(close->getPosition(), eng::Vec2(o.x + 20.f, o.y + std::max(15.f, ch / 2)));
        EXPECT_EQ(open.logo()->getPosition(), eng::Vec2(o.x + v.width - 50.f, o.y + 20.f));
        // The page from the header's upper edge to the visible top.
        EXPECT_NEAR(page.getMinY(), std::max(closeBox.getMaxY(), logoBox.getMaxY()), 0.01f);
        EXPECT_NEAR(page.getMaxY(), o.y + v.height, 0.01f);
        EXPECT_FLOAT_EQ(web->getContentSize().width, v.width);
        EXPECT_FLOAT_EQ(open.notice()->getScaleX(), 0.95f);
        EXPECT_FLOAT_EQ(open.notice()->getScaleY(), 0.83f);
    }
    // The logged heights are the same in both layouts and are not the web view's size, which in
    // the tall layout is v.height - ch - 25. The stage adds its log sink before the page opens, so
    // the line is caught.
    EXPECT_TRUE(stage.logged(eng::format("size:%f %f", v.height - 80.f, v.height - ch - 30.f)));
    // A native web view is drawn over the game: it covers neither the close button nor the
    // logo, and the three lie whole inside the visible area.
    const eng::Rect visible(o, v);
    for (const auto& [what, box] : {std::pair<const char*, eng::Rect>{"close", closeBox}, {"logo", logoBox}, {"page", page}}) {
        EXPECT_GE(box.getMinX(), visible.getMinX() - 0.01f) << what;
        EXPECT_LE(box.getMaxX(), visible.getMaxX() + 0.01f) << what;
        EXPECT_GE(box.getMinY(), visible.getMinY() - 0.01f) << what;
        EXPECT_LE(box.getMaxY(), visible.getMaxY() + 0.01f) << what;
    }
    // Comparing heights is enough, as the page is as wide as the visible area. Two ranges overlap
    // when each one's top is above the other's bottom, and the 0.01 lets edges touch despite float
    // rounding.
    EXPECT_FALSE(page.getMaxY() > closeBox.getMinY() + 0.01f && page.getMinY() < closeBox.getMaxY() - 0.01f)
        << "the page covers the close button";
    EXPECT_FALSE(page.getMaxY() > logoBox.getMinY() + 0.01f && page.getMinY() < logoBox.getMaxY() - 0.01f)
        << "the page covers the logo";

    const eng::Size ws = open.notice()->getContentSize();
    EXPECT_EQ(open.notice()->getPosition(), eng::Vec2(o.x + v.width / 2.f, o.y + v.height / 2.f));
    EXPECT_EQ(open.text()->getPosition(), eng::Vec2(o.x + v.width / 2.f, o.y + v.height / 2.f + 25.f));
    EXPECT_FLOAT_EQ(open.text()->getFontSize(), 28.f);
    // Content sizes leave out the node's own scale, so this compares the text with the notice's
    // unscaled width, less 60 points.
    EXPECT_LE(open.text()->getContentSize().width, ws.width - 60.f + 0.5f);
    EXPECT_EQ(open.text()->getTextColor(), eng::Color4B(0, 0, 0, 255));

    // z order of the page, bottom to top.
    // (The recorded web view's own stand-in page is a colour layer too, one level down.)
    auto backdrops = all<eng::ColorLayer>(open.page.get());
    backdrops.erase(std::remove_if(backdrops.begin(), backdrops.end(),
                                   [&](eng::ColorLayer* c) { return c->getParent() != open.page.get(); }),
                    backdrops.end());
    ASSERT_EQ(backdrops.size(), 1u);
    EXPECT_EQ(backdrops[0]->getLocalZOrder(), 30);
    // The window size and not the visible size, so the backdrop also fills what lies outside the
    // visible area.
    EXPECT_EQ(backdrops[0]->getContentSize(), eng::Director::getInstance().getWinSize());
    EXPECT_EQ(backdrops[0]->getColor(), eng::Color3B(15, 143, 0));
    EXPECT_EQ(open.notice()->getLocalZOrder(), 32);
    EXPECT_EQ(open.logo()->getLocalZOrder(), 999);
    // The button sits inside a menu, so the menu's order is what places it among the page's
    // children: 30, 32, the web view's 100, 999, then 9999.
    EXPECT_EQ(close->getParent()->getLocalZOrder(), 9999);
}

// Taller than wide gives the tall layout whatever the proportions, and the square screen counts as
// wide.
INSTANTIATE_TEST_SUITE_P(
    Screens, PageLayout,
    ::testing::Values(PageLayoutCase{{640, 960, "ja"}, false}, PageLayoutCase{{1080, 1920, "ja"}, false},
                      PageLayoutCase{{1080, 2340, "ja"}, false}, PageLayoutCase{{1536, 2048, "ja"}, false},
                      PageLayoutCase{{1920, 1080, "ja"}, true}, PageLayoutCase{{1000, 1000, "ja"}, true}),
    [](const auto& info) { return screenName(info.param.screen); });

// Pins the formulas above to plain numbers. The visible area is 270 by 480 and starts at x = 25,
// so the close button is at 25 + 20 = 45 and 480 - 23 = 457, and the logo at 25 + 270 - 50 = 245
// and 480 - 20 = 460.
TEST(PageLayoutFixed, OnA1080x1920ScreenTheHeaderSitsAtTheTop) {
    OverlayStage stage({1080, 1920, "ja"});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_EQ(stage.visibleSize(), eng::Size(270.f, 480.f));
    OpenPage open(stage, kInfoPage);
    EXPECT_EQ(open.headerClose()->getPosition(), eng::Vec2(45.f, 457.f));
    EXPECT_EQ(open.logo()->getPosition(), eng::Vec2(245.f, 460.f));
    const float ch = open.headerClose()->getContentSize().height;
    EXPECT_FLOAT_EQ(open.web()->getContentSize().height, 455.f - ch);
    // Right under the close button, the header's lower edge.
    EXPECT_EQ(open.web()->getPosition(), eng::Vec2(160.f, 457.f - ch / 2 - (455.f - ch) / 2));
}

// ---------------------------------------------------------------- notice by language

struct NoticeCase {
    const char* language;
    const char* text;
};

class PageNotice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(PageNotice, TextAndClosePictureFollowTheLanguage) {
    OverlayStage stage({640, 960, GetParam().language});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    // Comes after the stage is built, because the check itself reads the strings table, which a
    // process loads once.
    SKIP_UNLESS_LANGUAGE(GetParam().language);
    OpenPage open(stage, kInfoPage);
    EXPECT_EQ(open.text()->getString(), GetParam().text);
    const std::string picture = std::string("util/btn_close_") + GetParam().language + ".png";
    eng::ImageMenuItem* noticeClose = itemWithPicture(open.page.get(), picture);
    ASSERT_NE(noticeClose, nullptr) << picture;
    EXPECT_GT(noticeClose->getContentSize().width, 0.f) << "the picture ships";
    const eng::Size v = stage.visibleSize();
    const eng::Vec2 o = stage.visibleOrigin();
    // Measured from the notice's unscaled lower edge: for a notice 200 high the button is 200 / 2
    // - 55 = 45 points under the centre.
    EXPECT_EQ(noticeClose->getPosition(),
              eng::Vec2(o.x + v.width / 2.f, o.y + v.height / 2.f - open.notice()->getContentSize().height / 2.f + 55.f));
}

INSTANTIATE_TEST_SUITE_P(Languages, PageNotice,
                         ::testing::Values(NoticeCase{"ja", "Playストアにジャンプしました"},
                                           NoticeCase{"en", "Opened Play Store page."}),
                         [](const auto& info) { return std::string(info.param.language); });

// ---------------------------------------------------------------- closing and touches

class PageClose : public ::testing::TestWithParam<bool> {};

// The parameter picks the button, true for the header's and false for the notice's. Both must have
// the same effect.
TEST_P(PageClose, EitherCloseButtonRemovesTheLayerAndTheWebView) {
    OverlayStage stage({640, 960, "ja"});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    OpenPage open(stage, kInfoPage);
    // A reference of its own keeps the web view alive after the page lets it go, so it can still
    // be asked whether it runs.
    eng::RefPtr<eng::EmbeddedWebView> web = open.web();
    eng::MenuItem* button = GetParam() ? open.headerClose() : itemWithPicture(open.page.get(), "util/btn_close_ja.png");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(stage.tap(worldCentre(button)));
    EXPECT_EQ(open.page->getParent(), nullptr);
    EXPECT_FALSE(web->isRunning()) << "the web view leaves with the page";
    // The closing tap must not fall through to the button under the page.
    EXPECT_EQ(stage.probe->buttonPresses, 0);
    // With the page still there its backdrop would keep this tap, so a press here proves that
    // nothing is left behind.
    ASSERT_TRUE(stage.tap({160.f, 240.f}));
    EXPECT_EQ(stage.probe->buttonPresses, 1) << "touches reach the scene again";
}

INSTANTIATE_TEST_SUITE_P(Buttons, PageClose, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "header" : "notice"); });

TEST(PageTouches, TheBackdropOnlyLogsAndKeepsTouchesFromTheScene) {
    OverlayStage stage({640, 960, "ja"});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    OpenPage open(stage, kInfoPage);
    // The page itself is drawn by the platform; in the game's tree its spot is the catcher's.
    ASSERT_TRUE(stage.tap({160.f, 400.f}));
    ASSERT_TRUE(stage.tap({300.f, 100.f}));
    // logCount matches whole lines, so this is one line for each of the two taps.
    EXPECT_EQ(stage.logCount("touch web back"), 2);
    EXPECT_EQ(stage.probe->buttonPresses, 0);
    // The plain listener is checked besides the button, since a touch could miss one and still
    // reach the other.
    EXPECT_EQ(stage.probe->touchesHeard, 0);
    EXPECT_NE(open.page->getParent(), nullptr);
}

// Calls the web view's callbacks by hand and follows each through its log line, as no real page is
// needed for that.
TEST(PageCallbacks, EachIsLoggedAndAFailedLoadKeepsThePage) {
    OverlayStage stage({640, 960, "ja"});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    OpenPage open(stage, kInfoPage);
    eng::EmbeddedWebView* web = open.web();
    ASSERT_NE(web, nullptr);
    EXPECT_GE(stage.logCount("WebViewBridge OnShouldStartLoading"), 1) << "asked before the first load";

    // Counted before the call, as opening the page may already have logged some, and only the
    // difference matters.
    const int finished = stage.logCount("WebViewBridge OnDidFinishLoading");
    web->didFinishLoading(kInfoPage);
    EXPECT_EQ(stage.logCount("WebViewBridge OnDidFinishLoading"), finished + 1);

    // A link inside the page loads inside the page; nothing goes to the host.
    const int asked = stage.logCount("WebViewBridge OnShouldStartLoading");
    web->loadURL("https://example.org/other.html");
    // Loading another address asks again, so the question isn't limited to the first load.
    EXPECT_EQ(stage.logCount("WebViewBridge OnShouldStartLoading"), asked + 1);
    EXPECT_EQ(web->getURL(), "https://example.org/other.html");
    EXPECT_TRUE(stage.session->eventsOf("host", "openUri").empty());

    const size_t children = open.page->getChildrenCount();
    web->didFailLoading("https://example.org/other.html");
    EXPECT_EQ(stage.logCount("WebViewBridge setOnDidFailLoading"), 1);
    // Thirty frames give a delayed close time to show before the page is checked. The child count
    // shows that nothing was added or removed either.
    ASSERT_TRUE(stage.frames(30));
    EXPECT_NE(open.page->getParent(), nullptr);
    EXPECT_EQ(open.page->getChildrenCount(), children);
    ASSERT_TRUE(stage.tap(worldCentre(open.headerClose())));
    EXPECT_EQ(open.page->getParent(), nullptr) << "close still works after a failure";
}

} // namespace
} // namespace yomineko::test
