/*
 * Checks which set of pictures a screen gets, 2 or 4 pixels a point, and that both sets draw at
 * the same size in points. The first tests call the choice directly with a density and a flag for
 * whether the sharp folder exists. The others write real PNG files into a temporary tree, launch
 * the app on a view of a given pixel size and load sprites through the normal file lookup. File
 * lookup settings and cached textures outlive a launch, so the fixture clears them at the end.
 */
#include "game/app/PictureSet.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserStore.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "game/app/AppDelegate.h"

namespace yomineko {
namespace {

using yktest::TempDir;

// Screens by their pixels; the design area is 320 x 480 with no border.
struct ScreenCase {
    int width, height;
    float withSharpSet; // content scale when the tree has the 4x folder
};

class PictureSetForScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(PictureSetForScreen, DenseScreensGetTheSharpSetWhenTheTreeHasIt) {
    const ScreenCase c = GetParam();
    // The larger ratio counts, as with no border the picture fills both sides. For 750 x 1334 that
    // is max(2.34, 2.78) = 2.78, which keeps the 2x set; for 828 x 1792 it is max(2.59, 3.73) =
    // 3.73, which takes the 4x set.
    const float pixelsPerPoint = std::max(c.width / 320.f, c.height / 480.f);
    const PictureSet sharp = PictureSet::forScreen(pixelsPerPoint, true);
    EXPECT_EQ(sharp.contentScale, c.withSharpSet) << c.width << "x" << c.height;
    // Scale and folder go together: 4 comes with "4x" and 2 with no folder. One without the other
    // would draw pictures at the wrong size.
    EXPECT_EQ(sharp.resolutionFolders, c.withSharpSet == 4.f ? std::vector<std::string>{"4x"}
                                                             : std::vector<std::string>{});
    // Without the folder every screen keeps the 2x pictures.
    EXPECT_EQ(PictureSet::forScreen(pixelsPerPoint, false), (PictureSet{2.f, {}}));
}

INSTANTIATE_TEST_SUITE_P(Screens, PictureSetForScreen,
                         ::testing::Values(ScreenCase{640, 960, 2.f}, ScreenCase{768, 1024, 2.f},
                                           ScreenCase{720, 1280, 2.f}, ScreenCase{750, 1334, 2.f},
                                           ScreenCase{828, 1792, 4.f}, ScreenCase{1080, 1920, 4.f},
                                           ScreenCase{1080, 2340, 4.f}, ScreenCase{1536, 2048, 4.f}));

TEST(PictureSetForScreen, AnUnknownDensityKeepsTheBaseSet) {
    // NaN compares false with any bound, so the choice has to fall to the base set by itself, even
    // with the sharp folder present.
    EXPECT_EQ(PictureSet::forScreen(std::nanf(""), true).contentScale, 2.f);
    EXPECT_EQ(PictureSet::forScreen(-4.f, true).contentScale, 2.f);
}

class PlainScene : public eng::Scene {
public:
    static PlainScene* create() {
        auto* s = new PlainScene();
        s->init();
        return static_cast<PlainScene*>(s->autorelease());
    }
};

// Launches into an empty scene, so no title is built and the sprites a test makes are its own.
class SceneApp : public AppDelegate {
protected:
    eng::Scene* createFirstScene() override { return PlainScene::create(); }
};

// A tree with a picture found through a search path and one named with its folder, each
// with its 4x twin (twice the pixels on each side).
class PictureSetLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        // 60 x 40 pixels at 2 a point and 120 x 80 at 4 a point are both 30 x 20 points.
        writePng("images/cat.png", 60, 40);
        writePng("4x/images/cat.png", 120, 80);
        writePng("util/window.png", 20, 10);
        writePng("4x/util/window.png", 40, 20);
        files.setResourceRoot(dir.path());
        // The launch starts nothing without an open progress store.
        ASSERT_TRUE(eng::UserStore::getInstance().open(storeDir.path()));
    }
    void TearDown() override {
        eng::UserStore::getInstance().close();
        eng::Director::reset();
        eng::AutoreleasePool::instance().drain();
        files.setResourceRoot("");
        files.setSearchPaths({});
        // The launch sets these on the shared file lookup, so they would otherwise leak into later
        // tests.
        files.setResolutionFolders({});
        eng::TextureCache::getInstance().removeAll();
    }
    void writePng(const std::string& name, int w, int h) {
        // Writes an empty file first to get its full path; the PNG then replaces it.
        const std::string path = dir.write(name, "");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 240, 160, 70, 255));
        ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
    }
    // A fresh launch on a screen of this many pixels.
    void launchOn(float width, float height) {
        // Starts from a new director and no search paths, since each launch appends its paths
        // again. The resolution folders are left alone, so going from a dense screen to a plain
        // one shows that the launch itself resets them.
        eng::Director::reset();
        files.setSearchPaths({});
        auto& director = eng::Director::getInstance();
        auto* view = eng::View::create("test");
        // The size has to be known before the launch, which picks the picture set from it.
        view->setFrameSize(width, height);
        director.setView(view);
        app.initGLContextAttrs();
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }
    TempDir dir, storeDir;
    eng::FileUtils& files = eng::FileUtils::getInstance();
    SceneApp app;
};

TEST_F(PictureSetLaunch, EitherSetDrawsEveryPictureAtTheSamePointSize) {
    struct Run {
        float width, height, scale;
        int catPixelsWide;
    };
    // Back and forth, so a texture cached for the other set would show.
    for (const Run& run : {Run{640, 960, 2.f, 60}, Run{1080, 2340, 4.f, 120}, Run{640, 960, 2.f, 60},
                           Run{1080, 1920, 4.f, 120}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(run.width)) + "x" + std::to_string(static_cast<int>(run.height)));
        launchOn(run.width, run.height);
        EXPECT_EQ(eng::Director::getInstance().getContentScaleFactor(), run.scale);
        eng::Sprite* cat = eng::Sprite::create("cat.png");
        ASSERT_NE(cat->getSpriteFrame(), nullptr);
        // The pixel width tells which file was loaded; the point size below is the same for both
        // sets and could not show it.
        EXPECT_EQ(cat->getSpriteFrame()->getTexture()->getPixelsWide(), run.catPixelsWide);
        EXPECT_EQ(cat->getContentSize(), eng::Size(30.f, 20.f));
        // Named with its folder, so the sharp twin has to be found as "4x/util/window.png": 40 x
        // 20 pixels at 4 a point are again 10 x 5 points.
        eng::Sprite* window = eng::Sprite::create("util/window.png");
        EXPECT_EQ(window->getContentSize(), eng::Size(10.f, 5.f));
    }
}

TEST_F(PictureSetLaunch, ATreeWithoutTheSharpFolderKeepsTwoPixelsAPoint) {
    TempDir plain;
    plain.write("images/x.txt", "");
    // Replaces the tree of SetUp with one that lacks "4x", on a screen dense enough to ask for it.
    files.setResourceRoot(plain.path());
    launchOn(1080, 2340);
    EXPECT_EQ(eng::Director::getInstance().getContentScaleFactor(), 2.f);
    EXPECT_TRUE(files.getResolutionFolders().empty());
}

TEST_F(PictureSetLaunch, OtherFilesStillComeFromThePlainTree) {
    dir.write("sound/bgm/bgm_1.mp3", "music");
    launchOn(1080, 2340);
    // The sharp folder is in use here but has no such file, so the lookup has to fall back to the
    // plain tree, while the picture below still comes from "4x".
    EXPECT_EQ(files.fullPathForFilename("bgm_1.mp3"), dir.path() + "/sound/bgm/bgm_1.mp3");
    EXPECT_EQ(files.fullPathForFilename("cat.png"), dir.path() + "/4x/images/cat.png");
}

} // namespace
} // namespace yomineko
