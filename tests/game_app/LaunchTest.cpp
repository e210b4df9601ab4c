/*
 * Drives the game's launch through a test subclass of the app delegate and looks at what it leaves
 * in the director, the view and the file lookup. The fixture gives the launch an empty resource
 * folder and an open progress store, and a test then calls initGLContextAttrs and
 * applicationDidFinishLaunching in that order. Mostly a probe scene stands in for the title, so
 * its counters show whether frames reach the running scene. The director, the store and the file
 * lookup are process-wide, so the fixture clears them around each test.
 */
#include "game/app/AppDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserStore.h"
#include "engine/render/View.h"
#include "engine/scene/Scene.h"
#include "game/app/HostBridge.h"
#include "game/app/recording/RecordingHostBridge.h"
#include "game/title/Cover.h"

namespace {

using yktest::TempDir;

// Counts its own steps, through a per-frame update and a repeating timer.
class ProbeScene : public eng::Scene {
public:
    // Two-step creation: init() runs before the scene is handed over with autorelease(), so the
    // caller does not delete it.
    static ProbeScene* create() {
        auto* s = new ProbeScene();
        s->init();
        return static_cast<ProbeScene*>(s->autorelease());
    }
    void onEnter() override {
        Scene::onEnter();
        scheduleUpdate();
        // The update counts frames while this timer counts intervals, so a pause has to stop both
        // kinds of scheduling to pass.
        schedule([this](float) { ++ticks; }, 0.1f, "tick");
    }
    void update(float) override { ++updates; }
    int updates = 0, ticks = 0;
};

// The launch with its first scene replaced by a probe (or by the real title when unset).
class TestApp : public yomineko::AppDelegate {
public:
    std::function<eng::Scene*()> firstScene;

protected:
    // An empty std::function falls through to the real title, which is how the last test reaches
    // it.
    eng::Scene* createFirstScene() override { return firstScene ? firstScene() : AppDelegate::createFirstScene(); }
};

class LaunchTest : public ::testing::Test {
protected:
    // The store has to be open before a test launches, or the launch refuses to start. The search
    // paths are emptied because the launch appends to whatever is already there.
    void SetUp() override {
        eng::Director::reset();
        files.setResourceRoot(dir.path());
        files.setSearchPaths({});
        ASSERT_TRUE(eng::UserStore::getInstance().open(storeDir.path()));
    }
    void TearDown() override {
        eng::UserStore::getInstance().close();
        // The director lets go of its scene and view first, then the pool is drained, so objects
        // do not carry over into the next test.
        eng::Director::reset();
        eng::AutoreleasePool::instance().drain();
        files.setResourceRoot("");
        files.setSearchPaths({});
    }
    ProbeScene* launchWithProbe() {
        ProbeScene* probe = nullptr;
        // The lambda writes to a local variable, so firstScene is only good during the launch
        // below; a launch that never asks for a scene gives back null.
        app.firstScene = [&] { return probe = ProbeScene::create(); };
        app.initGLContextAttrs();
        EXPECT_TRUE(app.applicationDidFinishLaunching());
        return probe;
    }
    TempDir dir, storeDir;
    eng::FileUtils& files = eng::FileUtils::getInstance();
    TestApp app;
};

// A store that could not be opened (another copy of the game has it): nothing may run.
TEST_F(LaunchTest, NothingStartsOnAStoreThatIsNotOpen) {
    // Undoes the open of SetUp. The flag then tells a launch that never asked for a scene from one
    // that made a scene and dropped it.
    eng::UserStore::getInstance().close();
    bool made = false;
    app.firstScene = [&] {
        made = true;
        return ProbeScene::create();
    };
    yktest::LogCapture log;
    app.initGLContextAttrs();
    EXPECT_FALSE(app.applicationDidFinishLaunching());
    EXPECT_FALSE(made);
    EXPECT_EQ(eng::Director::getInstance().getRunningScene(), nullptr);
    EXPECT_EQ(log.count("progress store is not open"), 1);
}

TEST_F(LaunchTest, FixesTheScreenTheFrameRateAndTheContext) {
    launchWithProbe();
    auto& d = eng::Director::getInstance();
    eng::ContextAttributes attrs = eng::View::getContextAttributes();
    EXPECT_EQ((std::vector<int>{attrs.red, attrs.green, attrs.blue, attrs.alpha, attrs.depth, attrs.stencil}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
    ASSERT_NE(d.getView(), nullptr);
    EXPECT_EQ(d.getView()->getName(), "Zubalo2");
    // One sixtieth of a second as a float, compared exactly.
    EXPECT_EQ(d.getAnimationInterval(), 0.016666668f);
    EXPECT_FALSE(d.isDisplayStats());
    EXPECT_EQ(d.getView()->getDesignResolutionSize().width, 320.f);
    EXPECT_EQ(d.getView()->getDesignResolutionSize().height, 480.f);
    EXPECT_EQ(d.getView()->getResolutionPolicy(), eng::ResolutionPolicy::NoBorder);
    EXPECT_EQ(d.getContentScaleFactor(), 2.0f);
}

TEST_F(LaunchTest, KeepsAViewTheHostMadeWithItsName) {
    auto& d = eng::Director::getInstance();
    auto* hostView = eng::View::create("host surface");
    // On this frame the ratios are 1080 / 320 = 3.375 and 1920 / 480 = 4. The larger one fills the
    // screen, leaving 1080 / 4 = 270 points of width and 1920 / 4 = 480 of height in sight.
    hostView->setFrameSize(1080.f, 1920.f);
    d.setView(hostView);
    launchWithProbe();
    EXPECT_EQ(d.getView(), hostView);
    EXPECT_EQ(d.getView()->getName(), "host surface");
    // No border on a narrow screen: the height ratio wins and the sides are cut.
    EXPECT_NEAR(d.getVisibleSize().width, 270.f, 0.01f);
    EXPECT_NEAR(d.getVisibleSize().height, 480.f, 0.01f);
    // Four pixels a point, yet the scale stays 2, because the temporary resource folder holds no
    // "4x" folder.
    EXPECT_EQ(d.getContentScaleFactor(), 2.0f);
}

TEST_F(LaunchTest, AppendsTheFifteenSearchPathsInOrder) {
    // Added before the launch, so it shows that the launch appends its own paths and keeps those
    // of the host in front.
    files.addSearchPath("host-first");
    launchWithProbe();
    EXPECT_EQ(files.getSearchPaths(),
              (std::vector<std::string>{"host-first", "item", "data", "anime", "anime2", "images", "link", "util",
                                        "fonts", "res", "illust", "score", "sound", "sound/action", "sound/bgm",
                                        "utilities_images"}));
    // A picture in both "images" and "illust" comes from "images".
    dir.write("images/both.png", "images");
    dir.write("illust/both.png", "illust");
    EXPECT_EQ(files.getStringFromFile("both.png"), "images");
}

TEST_F(LaunchTest, RunsTheFirstSceneAtOnce) {
    ProbeScene* probe = launchWithProbe();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(eng::Director::getInstance().getRunningScene(), probe);
    EXPECT_FALSE(eng::Director::getInstance().isInTransition());
}

TEST_F(LaunchTest, BackgroundFreezesEverythingAndForegroundGoesOn) {
    ProbeScene* probe = launchWithProbe();
    auto& d = eng::Director::getInstance();
    for (int i = 0; i < 30; ++i) d.step();
    const int updates = probe->updates, ticks = probe->ticks;
    EXPECT_EQ(updates, 30);
    EXPECT_GT(ticks, 0);

    app.applicationDidEnterBackground();
    EXPECT_FALSE(d.isAnimating());
    // Stepping by hand while stopped must not reach the scene, neither its update nor its timer.
    for (int i = 0; i < 120; ++i) d.step();
    EXPECT_EQ(probe->updates, updates);
    EXPECT_EQ(probe->ticks, ticks);

    app.applicationWillEnterForeground();
    EXPECT_TRUE(d.isAnimating());
    for (int i = 0; i < 30; ++i) d.step();
    // 30 steps before the pause and 30 after it; the 120 in between are not made up for.
    EXPECT_EQ(probe->updates, 60);
    EXPECT_EQ(d.getRunningScene(), probe);
}

TEST_F(LaunchTest, TheTitleIsTheDefaultFirstScene) {
    yomineko::RecordingHostBridge bridge;
    // Installed before the launch, since the call checked below has to be recorded while the
    // launch runs.
    yomineko::HostBridge::install(&bridge);
    app.initGLContextAttrs();
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    eng::Scene* scene = eng::Director::getInstance().getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->getChildren().empty());
    EXPECT_NE(dynamic_cast<yomineko::Cover*>(scene->getChildren().front()), nullptr);
    ASSERT_FALSE(bridge.calls().empty());
    EXPECT_EQ(bridge.calls().front(), (yomineko::RecordingHostBridge::Call{"showInterAd", {"true"}}));
    // The bridge is a local of this test and is gone before TearDown runs. So the scene is dropped
    // while the bridge still exists, and then the installed pointer is cleared.
    eng::Director::reset();
    yomineko::HostBridge::install(nullptr);
}

} // namespace
