// Loading pictures, sheets and fonts, and letting them go: pictures decode in the background
// yet draw exactly as before, keep no pixels once on the renderer, and leave the caches when
// nothing holds them; what a new scene lists is loaded while it fades in, and a file read in
// the middle of a scene that nobody listed is reported.
#include <filesystem>
#include <fstream>
#include <functional>

#include <SDL.h>
#include <SDL_ttf.h>

#include "RenderTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/FadeTransition.h"
#include "engine/core/ScenePreloader.h"
#include "engine/render/FontCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#include "engine/scene/AssetList.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

using rendertest::describe;

constexpr eng::Color4B kRed{220, 0, 0, 255};
constexpr eng::Color4B kGreen{0, 200, 0, 255};

bool cached(const std::string& fileName) {
    for (const std::string& key : eng::TextureCache::getInstance().cachedKeys())
        if (std::filesystem::path(key).filename() == fileName) return true;
    return false;
}

size_t occurrences(const eng::MemoryLogSink& log, const std::string& fragment) {
    size_t n = 0;
    for (const auto& line : log.lines)
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

class Loading : public rendertest::RenderTest {
protected:
    // A sprite of the picture at the centre of a 320 x 480 design drawn at 2 pixels a point.
    unsigned centreOf(const std::string& picture) {
        eng::RefPtr<eng::Node> root(eng::Node::create());
        eng::Sprite* s = eng::Sprite::create(picture);
        s->setPosition(160, 240);
        root->addChild(s);
        drawFrame(root.get(), 640, 960);
        return pixel(320, 480);
    }
};

TEST_F(Loading, APictureIsSizedAtOnceAndDrawnOnceDecoded) {
    writePng("wide.png", 40, 20, kRed);
    eng::RefPtr<eng::Sprite> s(eng::Sprite::create("wide.png"));
    EXPECT_EQ(s->getContentSize(), eng::Size(20, 10));
    EXPECT_TRUE(near(centreOf("wide.png"), kRed)) << describe(pixel(320, 480));
}

// A frame drawn on a renderer made after the first one went away decodes the file again.
TEST_F(Loading, APictureDrawsAgainOnANewRendererFromItsFile) {
    writePng("green.png", 40, 40, kGreen);
    EXPECT_TRUE(near(centreOf("green.png"), kGreen)) << describe(pixel(320, 480));
    EXPECT_TRUE(near(centreOf("green.png"), kGreen)) << describe(pixel(320, 480));
}

// The header promises a picture the rest of the file cannot give: the sprite keeps the
// header's size, draws nothing and the picture is reported once.
TEST_F(Loading, APictureWithADamagedBodyKeepsItsSizeDrawsNothingAndIsReportedOnce) {
    std::string path = writePng("broken.png", 40, 20, kRed);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bytes.resize(40);
    bytes += std::string(60, '\x5a');
    writeFile("broken.png", bytes);
    eng::RefPtr<eng::Sprite> s(eng::Sprite::create("broken.png"));
    EXPECT_EQ(s->getContentSize(), eng::Size(20, 10));
    EXPECT_EQ(centreOf("broken.png"), 0x000000ffu) << describe(pixel(320, 480));
    EXPECT_EQ(centreOf("broken.png"), 0x000000ffu) << describe(pixel(320, 480));
    EXPECT_EQ(occurrences(*log_, "cannot load picture"), 1u);
}

TEST_F(Loading, LoadingAheadIsQuietAndLeavesTheReportToTheRealRequest) {
    writeFile("junk.png", "not a picture at all");
    eng::TextureCache& cache = eng::TextureCache::getInstance();
    EXPECT_EQ(cache.preloadImage("nowhere.png"), nullptr);
    EXPECT_EQ(cache.preloadImage("junk.png"), nullptr);
    EXPECT_TRUE(log_->lines.empty());
    EXPECT_EQ(cache.addImage("nowhere.png"), nullptr);
    EXPECT_EQ(cache.addImage("junk.png"), nullptr);
    EXPECT_EQ(occurrences(*log_, "nowhere.png"), 1u);
    EXPECT_EQ(occurrences(*log_, "junk.png"), 1u);
}

// Pictures go when nothing but the cache holds them and nobody asked since the given step.
TEST_F(Loading, UnusedPicturesLeaveTheCache) {
    writePng("held.png", 8, 8, kRed);
    writePng("loose.png", 8, 8, kRed);
    writePng("recent.png", 8, 8, kRed);
    eng::TextureCache& cache = eng::TextureCache::getInstance();
    eng::RefPtr<eng::Texture> held(cache.addImage("held.png"));
    cache.addImage("loose.png");
    cache.addImage("recent.png");
    eng::AutoreleasePool::instance().drain();
    const unsigned long now = eng::Director::getInstance().getTotalFrames();
    cache.removeUnusedTextures(now + 1);
    EXPECT_TRUE(cached("held.png"));
    EXPECT_FALSE(cached("loose.png"));
    EXPECT_FALSE(cached("recent.png"));
    cache.addImage("recent.png");
    eng::AutoreleasePool::instance().drain();
    cache.removeUnusedTextures(now); // asked for at `now`: kept
    EXPECT_TRUE(cached("recent.png"));
    // Gone means loaded again when asked for again.
    EXPECT_NE(cache.addImage("loose.png"), nullptr);
}

std::string sheetPlist(const std::string& picture) {
    auto frame = [](const std::string& name, const std::string& rect) {
        return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
               "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
               "<key>sourceSize</key><string>{16,16}</string></dict>";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" +
           frame("a.png", "{{0,0},{16,16}}") + frame("b.png", "{{16,0},{16,16}}") +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>" +
           picture + "</string></dict></dict></plist>\n";
}

TEST_F(Loading, ASheetGoesWithItsPictureOnceNoFrameOfItIsHeld) {
    writePng("sheet.png", 32, 16, kRed);
    writeFile("sheet.plist", sheetPlist("sheet.png"));
    eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    ASSERT_EQ(frames.getFramesOfFile("sheet.plist").size(), 2u);
    eng::AutoreleasePool::instance().drain();
    const unsigned long later = eng::Director::getInstance().getTotalFrames() + 1;
    {
        eng::RefPtr<eng::SpriteFrame> held(frames.getSpriteFrameByName("b.png"));
        frames.removeUnusedSheets(later);
        eng::TextureCache::getInstance().removeUnusedTextures(later);
        EXPECT_TRUE(frames.hasFrame("a.png")); // the sheet goes whole or not at all
        EXPECT_TRUE(cached("sheet.png"));
    }
    eng::AutoreleasePool::instance().drain();
    frames.removeUnusedSheets(later);
    eng::TextureCache::getInstance().removeUnusedTextures(later);
    EXPECT_FALSE(frames.hasFrame("a.png"));
    EXPECT_FALSE(cached("sheet.png"));
    // Asked for again, it is read again.
    EXPECT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(frames.hasFrame("b.png"));
}

TEST_F(Loading, AFontFileIsOpenedOnceForEverySize) {
    TTF_Init();
    const std::string shipped = std::string(YK_RESOURCE_DIR) + "/fonts/BRONSAFONT_B.ttf";
    if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "no built resource tree";
    // A copy of its own: the cache keeps files for the process, and other tests open the shipped one.
    const std::string font = root_ + "/own-font.ttf";
    std::filesystem::copy_file(shipped, font);
    eng::FontCache& fonts = eng::FontCache::getInstance();
    const size_t files = fonts.fileCount(), faces = fonts.faceCount();
    TTF_Font* small = fonts.open(font, 21);
    TTF_Font* large = fonts.open(font, 43);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(small, large);
    EXPECT_EQ(fonts.open(font, 21), small);
    EXPECT_EQ(fonts.fileCount(), files + 1);
    EXPECT_EQ(fonts.faceCount(), faces + 2);
}

TEST_F(Loading, AfterReopenFacesComeFromTheFileAsItIsNowAndTheOldOnesStayUsable) {
    TTF_Init();
    const std::string shipped = std::string(YK_RESOURCE_DIR) + "/fonts/BRONSAFONT_B.ttf";
    if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "no built resource tree";
    const std::string font = root_ + "/replaced-font.ttf";
    std::filesystem::copy_file(shipped, font);
    eng::FontCache& fonts = eng::FontCache::getInstance();
    TTF_Font* before = fonts.open(font, 30);
    ASSERT_NE(before, nullptr);
    const int height = TTF_FontHeight(before);
    // The file is replaced by one of the same name (here: one that is no font at all).
    std::filesystem::remove(font);
    { std::ofstream(font) << "not a font"; }
    EXPECT_EQ(fonts.open(font, 30), before) << "until told, the cache keeps what it opened";
    fonts.reopen();
    EXPECT_EQ(fonts.open(font, 30), nullptr) << "after reopen the file is read as it is now";
    EXPECT_EQ(TTF_FontHeight(before), height);
    int w = 0, h = 0;
    EXPECT_EQ(TTF_SizeUTF8(before, "abc", &w, &h), 0) << "a face handed out before still measures text";
    EXPECT_GT(w, 0);
}

// ---------------------------------------------------------------- loading ahead

// A scene that shows `shown` at once and lists `later` for later.
class ListingScene : public eng::Scene {
public:
    static ListingScene* create(const std::string& shown, std::vector<std::string> later) {
        auto* s = new ListingScene();
        s->init();
        s->later_ = std::move(later);
        if (!shown.empty()) s->addChild(eng::Sprite::create(shown));
        return static_cast<ListingScene*>(s->autorelease());
    }
    void listAssets(eng::AssetList& assets) const override {
        for (const std::string& name : later_) assets.addPicture(name);
    }

private:
    std::vector<std::string> later_;
};

class LoadingAhead : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        eng::Director::reset();
        view_ = eng::View::create("t");
        view_->setFrameSize(640, 960);
        view_->setDesignResolutionSize(320, 480, eng::ResolutionPolicy::NoBorder);
        director().setView(view_.get());
        director().setContentScaleFactor(2.f);
        for (const char* name : {"first.png", "second.png", "later.png", "surprise.png", "built.png"})
            writePng(name, 8, 8, kRed);
    }
    void TearDown() override {
        eng::Director::reset();
        view_.reset();
        RenderTest::TearDown();
    }
    static eng::Director& director() { return eng::Director::getInstance(); }
    static void steps(int n) {
        for (int i = 0; i < n; ++i) director().step();
    }
    static const std::vector<std::string>& late() { return director().getPreloader()->getLateLoads(); }
    // In the next step, from the scene's own timeline.
    static void inAStep(std::function<void()> fn) {
        director().getRunningScene()->scheduleOnce([fn](float) { fn(); }, 0.f, "test");
        steps(1);
    }

    eng::RefPtr<eng::View> view_;
};

TEST_F(LoadingAhead, AListedPictureLoadsDuringTheFadeAndIsNoLateLoadWhenShown) {
    director().runWithScene(ListingScene::create("first.png", {}));
    steps(2);
    director().replaceScene(eng::FadeTransition::create(0.5f, ListingScene::create("", {"later.png"})));
    EXPECT_FALSE(cached("later.png"));
    steps(31);
    EXPECT_TRUE(cached("later.png"));
    EXPECT_EQ(director().getPreloader()->getPendingCount(), 0u);
    inAStep([] { director().getRunningScene()->addChild(eng::Sprite::create("later.png")); });
    steps(1);
    EXPECT_TRUE(late().empty());
}

TEST_F(LoadingAhead, AnUnlistedPictureReadInTheMiddleOfASceneIsALateLoad) {
    director().runWithScene(ListingScene::create("first.png", {}));
    steps(2);
    inAStep([] { director().getRunningScene()->addChild(eng::Sprite::create("surprise.png")); });
    ASSERT_EQ(late().size(), 1u);
    EXPECT_EQ(late()[0], "picture surprise.png");
    EXPECT_TRUE(logged("surprise.png was read from disk in the middle of a scene"));
    // Once read it is cached: asking again reads nothing.
    inAStep([] { director().getRunningScene()->addChild(eng::Sprite::create("surprise.png")); });
    EXPECT_EQ(late().size(), 1u);
}

// What a scene reads while the next one is built, and what the next one reads while it
// fades in, is expected there.
TEST_F(LoadingAhead, BuildingAndFadingInReadWithoutLateLoads) {
    director().runWithScene(ListingScene::create("first.png", {}));
    steps(2);
    inAStep([] {
        director().replaceScene(eng::FadeTransition::create(0.5f, ListingScene::create("built.png", {})));
    });
    steps(5);
    auto* fade = dynamic_cast<eng::FadeTransition*>(director().getRunningScene());
    ASSERT_NE(fade, nullptr);
    fade->getInScene()->addChild(eng::Sprite::create("surprise.png"));
    steps(1);
    EXPECT_TRUE(late().empty()) << late()[0];
}

TEST_F(LoadingAhead, ReplacingASceneReleasesThePicturesOnlyItUsed) {
    director().runWithScene(ListingScene::create("first.png", {}));
    steps(2);
    director().replaceScene(ListingScene::create("second.png", {"later.png"}));
    steps(3);
    EXPECT_FALSE(cached("first.png"));
    EXPECT_TRUE(cached("second.png"));
    EXPECT_TRUE(cached("later.png")); // listed, so held while the scene runs
    // The same through a fade: the old scene's pictures go once the fade is over.
    director().replaceScene(eng::FadeTransition::create(0.5f, ListingScene::create("first.png", {})));
    steps(10);
    EXPECT_TRUE(cached("second.png"));
    steps(25);
    EXPECT_FALSE(cached("second.png"));
    EXPECT_FALSE(cached("later.png"));
    EXPECT_TRUE(cached("first.png"));
}

} // namespace

namespace {

// A picture cut short (a copy stopped half way, a full disk) says which file and why, once,
// when it is shown (listed ahead by the scene or not), drawn or only stepped (as the QA
// driver runs).
struct CutPicture {
    const char* name;
    bool listedAhead;
    bool drawn;
};

void PrintTo(const CutPicture& c, std::ostream* os) { *os << c.name; }

class CutPictures : public LoadingAhead, public ::testing::WithParamInterface<CutPicture> {};

TEST_P(CutPictures, AreReportedOnceNamingTheFile) {
    const CutPicture& c = GetParam();
    const std::string path = writePng("half.png", 64, 64, kRed, kGreen);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    writeFile("half.png", bytes.substr(0, bytes.size() / 2));
    director().runWithScene(ListingScene::create("first.png", {}));
    steps(2);
    if (c.listedAhead) {
        director().replaceScene(eng::FadeTransition::create(0.5f, ListingScene::create("", {"half.png"})));
        steps(40);
    }
    for (int shown = 0; shown < 2; ++shown) {
        inAStep([] { director().getRunningScene()->addChild(eng::Sprite::create("half.png")); });
        for (int i = 0; i < 5; ++i) {
            steps(1);
            if (c.drawn) drawFrame(director().getRunningScene(), 640, 960);
        }
    }
    EXPECT_EQ(occurrences(*log_, "cannot load picture"), 1u);
    EXPECT_TRUE(logged("half.png: ")) << "the file and why";
}

INSTANTIATE_TEST_SUITE_P(Ways, CutPictures,
                         ::testing::Values(CutPicture{"shownAndDrawn", false, true}, CutPicture{"shownAndStepped", false, false},
                                           CutPicture{"listedAheadAndDrawn", true, true},
                                           CutPicture{"listedAheadAndStepped", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
