/*
 * Checks how an embedded web view passes loads to its backend and reports the outcome through its
 * callbacks. Most tests install a recording backend whose shared journal lets the test decide when
 * a load ends and how. The XdgOpenTest cases use the real xdg-open backend with a fake script on
 * PATH, and step the director until the result arrives. The backend factory is global, so it has
 * to be set before a view is created and is cleared after each test.
 */
#include "engine/webview/EmbeddedWebView.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "TestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/webview/desktop/XdgOpenWebViewBackend.h"
#include "engine/webview/recording/RecordingWebViewBackend.h"

namespace {

using yktest::LogCapture;
using yktest::TempDir;

// Results of one view's callbacks.
struct Outcome {
    // One entry per report, in order of arrival: "finish " or "fail " followed by the address.
    std::vector<std::string> events;
    // The callbacks hold a pointer to this object, so it has to stay where it is for as long as
    // the view may still report.
    void attach(eng::EmbeddedWebView* v) {
        v->setOnDidFinishLoading([this](eng::EmbeddedWebView*, const std::string& u) { events.push_back("finish " + u); });
        v->setOnDidFailLoading([this](eng::EmbeddedWebView*, const std::string& u) { events.push_back("fail " + u); });
    }
};

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Director::reset(); }
    void TearDown() override {
        // The factory is static, so without this the next test would inherit it; the test for a
        // missing backend relies on finding none.
        eng::EmbeddedWebView::setBackendFactory(nullptr);
        eng::Director::reset();
        // Releases objects that only the pool still holds, so views from this test do not live on
        // into the next one.
        eng::AutoreleasePool::instance().drain();
    }
    // A view on a running scene, kept alive by the scene.
    eng::EmbeddedWebView* placedView() {
        auto* scene = eng::Scene::create();
        eng::Director::getInstance().runWithScene(scene);
        auto* view = eng::EmbeddedWebView::create();
        // Size and position are set before the view joins the scene, so the first layout the
        // backend gets already carries them.
        view->setContentSize(eng::Size(300.f, 400.f));
        view->setPosition(eng::Vec2(10.f, 40.f));
        scene->addChild(view);
        return view;
    }
};

TEST_F(WebViewTest, RecordingBackendKeepsCallsAndReportsWhenTold) {
    // Shared between the backend and the test, so the record can still be read after the view and
    // its backend are gone.
    auto journal = std::make_shared<eng::RecordingWebViewBackend::Journal>();
    eng::EmbeddedWebView::setBackendFactory(eng::RecordingWebViewBackend::factory(journal));
    auto* view = placedView();
    Outcome out;
    out.attach(view);
    view->loadURL("https://example.org/a");
    view->loadURL("https://example.org/b");
    EXPECT_TRUE(out.events.empty()); // nothing reported until the test says so
    ASSERT_EQ(journal->pendingCount(), 2u);

    // Loads end in the order they were started: this finishes /a, finishAll(false) then fails /b,
    // and the next finishNext returns false because nothing is left.
    EXPECT_TRUE(journal->finishNext(true));
    journal->finishAll(false);
    EXPECT_FALSE(journal->finishNext());
    EXPECT_EQ(out.events, (std::vector<std::string>{"finish https://example.org/a", "fail https://example.org/b"}));
    EXPECT_EQ(view->getURL(), "https://example.org/b");

    std::vector<std::string> kinds;
    // Only loads are listed with their address; other calls are compared by kind alone.
    for (const auto& c : journal->calls()) kinds.push_back(c.kind == "load" ? "load " + c.url : c.kind);
    // Placed when it enters the scene and again before each load.
    EXPECT_EQ(kinds, (std::vector<std::string>{"layout", "layout", "load https://example.org/a", "layout",
                                               "load https://example.org/b"}));
    const eng::Rect& frame = journal->calls().front().frame;
    EXPECT_FLOAT_EQ(frame.origin.x, 10.f);
    EXPECT_FLOAT_EQ(frame.origin.y, 40.f);
    EXPECT_FLOAT_EQ(frame.size.width, 300.f);
    EXPECT_FLOAT_EQ(frame.size.height, 400.f);

    view->removeFromParent();
    // Leaving the scene must close the page, or one drawn outside the game's scene would stay on
    // screen.
    EXPECT_EQ(journal->calls().back().kind, "close");
}

// A backend that draws nothing in the game's window gets a blank page with its caption and
// the address, sized like the view, so screenshots show where the page stands.
TEST_F(WebViewTest, APageDrawnElsewhereLeavesAStandInOfTheViewsSize) {
    auto journal = std::make_shared<eng::RecordingWebViewBackend::Journal>();
    eng::EmbeddedWebView::setBackendFactory(eng::RecordingWebViewBackend::factory(journal));
    auto* view = placedView();
    EXPECT_EQ(view->getChildrenCount(), 0u);
    view->loadURL("https://example.org/app.html?app=a&ver=1");
    ASSERT_EQ(view->getChildrenCount(), 1u);
    auto* page = dynamic_cast<eng::ColorLayer*>(view->getChildren()[0]);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getContentSize(), eng::Size(300.f, 400.f));
    ASSERT_EQ(page->getChildrenCount(), 1u);
    auto* caption = dynamic_cast<eng::Label*>(page->getChildren()[0]);
    ASSERT_NE(caption, nullptr);
    // The address is broken before '?' and before '&', so a long query wraps into lines that can
    // be read.
    EXPECT_NE(caption->getString().find("https://example.org/app.html\n?app=a\n&ver=1"), std::string::npos);

    // A second load replaces the stand-in; a new size follows.
    view->loadURL("https://example.org/other");
    ASSERT_EQ(view->getChildrenCount(), 1u);
    view->setContentSize(eng::Size(200.f, 100.f));
    EXPECT_EQ(view->getChildren()[0]->getContentSize(), eng::Size(200.f, 100.f));
    // The caption is centred again after the resize: half of 200 by 100 is (100, 50).
    EXPECT_EQ(view->getChildren()[0]->getChildren()[0]->getPosition(), eng::Vec2(100.f, 50.f));
}

// The callback is asked about both addresses, and a false answer keeps the first from reaching the
// backend. getURL therefore gives the second one, and a single load is pending.
TEST_F(WebViewTest, ShouldStartFalseStopsTheLoad) {
    auto journal = std::make_shared<eng::RecordingWebViewBackend::Journal>();
    eng::EmbeddedWebView::setBackendFactory(eng::RecordingWebViewBackend::factory(journal));
    auto* view = placedView();
    std::vector<std::string> asked;
    view->setOnShouldStartLoading([&](eng::EmbeddedWebView*, const std::string& u) {
        asked.push_back(u);
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        return u.rfind("https://", 0) == 0;
    });
    view->loadURL("market://details?id=x");
    view->loadURL("https://ok");
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(journal->pendingCount(), 1u);
    EXPECT_EQ(view->getURL(), "https://ok");
}

// The view is taken out of its scene in the middle of its own report, so neither the view nor the
// journal may rely on it still being there when the callback returns.
TEST_F(WebViewTest, ACallbackMayRemoveTheView) {
    auto journal = std::make_shared<eng::RecordingWebViewBackend::Journal>();
    eng::EmbeddedWebView::setBackendFactory(eng::RecordingWebViewBackend::factory(journal));
    auto* view = placedView();
    view->setOnDidFinishLoading([](eng::EmbeddedWebView* v, const std::string&) { v->removeFromParent(); });
    view->loadURL("https://a");
    journal->finishAll();
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(journal->pendingCount(), 0u);
}

TEST_F(WebViewTest, ADestroyedViewIsNeverReportedTo) {
    auto journal = std::make_shared<eng::RecordingWebViewBackend::Journal>();
    eng::EmbeddedWebView::setBackendFactory(eng::RecordingWebViewBackend::factory(journal));
    {
        eng::RefPtr<eng::EmbeddedWebView> view(eng::EmbeddedWebView::create());
        view->loadURL("https://a");
        // Drops the pool's hold on the view, which leaves the RefPtr as its owner, so the end of
        // this block destroys the view with its load still open.
        eng::AutoreleasePool::instance().drain();
    }
    EXPECT_EQ(journal->pendingCount(), 0u);
    // Must do nothing: the load went away with the view, and a report now would reach a destroyed
    // object.
    journal->finishAll();
}

// With no factory set, loadURL reports the failure before it returns, so no director step is
// needed here.
TEST_F(WebViewTest, WithoutABackendLoadsFailWithALogLine) {
    auto* view = placedView();
    Outcome out;
    out.attach(view);
    LogCapture log;
    view->loadURL("https://x");
    EXPECT_EQ(out.events, std::vector<std::string>{"fail https://x"});
    EXPECT_EQ(log.count("https://x"), 1);
}

// xdg-open stand-ins in a folder put first on PATH.
class XdgOpenTest : public WebViewTest {
protected:
    // Puts the folder with the fake script ahead of the real PATH, so a program looked up by name
    // is found there first. The old value is kept for TearDown.
    void SetUp() override {
        WebViewTest::SetUp();
        const char* path = std::getenv("PATH");
        // getenv gives null when PATH is not set, and a std::string must not be built from null.
        savedPath_ = path ? path : "";
        ::setenv("PATH", (bin.path() + ":" + savedPath_).c_str(), 1);
        eng::EmbeddedWebView::setBackendFactory([] { return std::make_unique<eng::XdgOpenWebViewBackend>(); });
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        WebViewTest::TearDown();
    }
    // Writes a script that records its arguments, one per line, in args.txt and then exits with
    // the given status. Passing each argument through '%s' keeps percent signs and backslashes in
    // an address as they are.
    void fakeXdgOpen(int exitStatus) {
        std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + bin.path() +
                             "/args.txt'\nexit " + std::to_string(exitStatus) + "\n";
        std::string file = bin.write("xdg-open", script);
        ::chmod(file.c_str(), 0755);
    }
    // Gives an empty text if the script never ran, since a missing file yields no characters.
    std::string argsSeen() const {
        std::ifstream in(bin.path() + "/args.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Steps the director until the view reports, at most about five seconds.
    void stepUntilReported(const Outcome& out) {
        // 500 rounds of 10 ms make the five seconds; the loop ends early at the first report.
        // Stepping is needed because the backend passes on the program's exit from a director
        // step.
        for (int i = 0; i < 500 && out.events.empty(); ++i) {
            eng::Director::getInstance().step();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    TempDir bin;
    std::string savedPath_;
};

TEST_F(XdgOpenTest, ExitZeroIsAFinishedLoadWithTheAddressAsOneArgument) {
    fakeXdgOpen(0);
    auto* view = placedView();
    Outcome out;
    out.attach(view);
    // The space, "$(...)", ';' and backticks would be split or run if the address went through a
    // shell. It must arrive as one unchanged argument.
    const std::string url = "https://example.org/app.html?app=a b&ver=$(touch " + bin.path() + "/pwned);`id`";
    view->loadURL(url);
    EXPECT_TRUE(out.events.empty()); // reported from a later step, never from inside load
    stepUntilReported(out);
    EXPECT_EQ(out.events, std::vector<std::string>{"finish " + url});
    // One line means one argument: had the address been split at its space, the file would hold
    // two lines.
    EXPECT_EQ(argsSeen(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(bin.path() + "/pwned"));
}

// The exit status alone decides the outcome: the same script that counts as finished with 0 counts
// as failed with 4.
TEST_F(XdgOpenTest, NonZeroExitIsAFailedLoad) {
    fakeXdgOpen(4);
    auto* view = placedView();
    Outcome out;
    out.attach(view);
    view->loadURL("https://example.org/");
    stepUntilReported(out);
    EXPECT_EQ(out.events, std::vector<std::string>{"fail https://example.org/"});
}

TEST_F(XdgOpenTest, MissingProgramAndOptionLikeAddressesFail) {
    // The fake would succeed if it were started, so a failure below comes from the backend and not
    // from the script.
    fakeXdgOpen(0);
    struct Case {
        // The first case names a program that does not exist. The second has an address starting
        // with a dash, which xdg-open would read as an option, so it must be turned down before
        // anything is started.
        const char* program;
        const char* url;
    } cases[] = {{"yk-no-such-program", "https://example.org/"}, {"xdg-open", "--version"}};
    for (const auto& c : cases) {
        auto* view = placedView();
        // The cast is valid because the factory set in SetUp creates exactly this backend type.
        // The program has to be set before the load that uses it.
        static_cast<eng::XdgOpenWebViewBackend*>(view->getBackend())->setProgram(c.program);
        Outcome out;
        out.attach(view);
        LogCapture log;
        view->loadURL(c.url);
        stepUntilReported(out);
        EXPECT_EQ(out.events, std::vector<std::string>{std::string("fail ") + c.url}) << c.program;
        EXPECT_GE(log.size(), 1u);
    }
    EXPECT_EQ(argsSeen(), ""); // the fake never ran
}

// A view that has left the scene while the program runs must get no report, even though the script
// ends with success.
TEST_F(XdgOpenTest, ClosedViewHearsNothing) {
    fakeXdgOpen(0);
    auto* view = placedView();
    Outcome out;
    out.attach(view);
    view->loadURL("https://example.org/");
    view->onExit();
    // Waits a fixed 0.3 s or so, since there is no event to wait for; that gives the short script
    // time to end and its result a chance to be passed on by mistake.
    for (int i = 0; i < 30; ++i) {
        eng::Director::getInstance().step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(out.events.empty());
    // Pairs with the direct onExit call above, so the view counts as entered again before TearDown
    // resets the director.
    view->onEnter();
}

} // namespace
