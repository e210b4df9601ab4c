// The engine seams the browser build plugs into: the store's sync (journal mode, a call after
// every commit), the bundled faces standing in for system fonts, and textures that let go of
// their pixels once the renderer has them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/StoreSync.h"
#include "engine/platform/UserStore.h"
#include "engine/render/Texture.h"
#include "engine/render/bundled/BundledFontLocator.h"

namespace {

namespace fs = std::filesystem;

// Counts the committed() calls, so a test can compare the total with the number of writes it made.
class CountingSync : public eng::StoreSync {
public:
    // In SQLite this mode keeps the rollback journal in RAM, so no journal file appears beside the
    // database.
    const char* journalMode() const override { return "MEMORY"; }
    void committed() override { ++commits; }
    int commits = 0;
};

struct StoreSyncTest : ::testing::Test {
    yktest::TempDir dir;
    // The store is a process-wide singleton that is handed this member's address, so the pointer
    // must not outlast the fixture.
    CountingSync sync;
    eng::UserStore& store = eng::UserStore::getInstance();

    void SetUp() override {
        // Set before open(), so the sync is already in place when the database is opened.
        eng::UserStore::setSync(&sync);
        ASSERT_TRUE(store.open(dir.path()));
    }
    void TearDown() override {
        // Close first, while the sync still exists, then clear the pointer before the fixture
        // destroys it.
        store.close();
        eng::UserStore::setSync(nullptr);
    }
    // Directory order is unspecified, so comparing the result with a list is dependable only when
    // one name is expected.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(StoreSyncTest, EveryCommitIsReportedOnceAndTransactionsOnlyWhenTheOutermostCommits) {
    store.setIntegerForKey("a", 1);
    store.setIntegerForKey("b", 2);
    store.setBoolForKey("c", true);
    // Outside a transaction each set commits by itself, so three sets give three calls.
    EXPECT_EQ(sync.commits, 3);
    {
        eng::UserStore::Transaction outer(store);
        for (int i = 0; i < 5; ++i) store.setIntegerForKey("t" + std::to_string(i), i);
        {
            eng::UserStore::Transaction inner(store);
            store.setIntegerForKey("inner", 1);
            inner.commit();
        }
        EXPECT_EQ(sync.commits, 3) << "nothing reaches the file before the outermost commit";
        // Six writes, five in the loop and one in the inner transaction, add a single call here: 3
        // becomes 4.
        outer.commit();
    }
    EXPECT_EQ(sync.commits, 4);
    {
        eng::UserStore::Transaction dropped(store);
        store.setIntegerForKey("gone", 1);
        dropped.abandon();
    }
    EXPECT_EQ(sync.commits, 4);
    // An abandoned write leaves no value behind, and the getter gives 0 for a missing key.
    EXPECT_EQ(store.getIntegerForKey("gone"), 0);
}

TEST_F(StoreSyncTest, TheJournalModeItAsksForLeavesOnlyTheStoreFileBetweenCommits) {
    for (int i = 0; i < 50; ++i) store.setIntegerForKey("k" + std::to_string(i), i);
    EXPECT_EQ(files(), std::vector<std::string>{"progress.sqlite"});
    // Closing and reopening makes the next read come from the file; TearDown then closes this
    // second opening.
    store.close();
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.getIntegerForKey("k49"), 49) << "what was committed is in the file itself";
    EXPECT_EQ(files(), std::vector<std::string>{"progress.sqlite"});
}

TEST(BundledFontLocatorTest, OneFaceForEverySystemFamilyAnotherBehindEveryFont) {
    yktest::TempDir res;
    const std::string system = res.write("fonts/system/DejaVuSans.ttf", "system");
    const std::string fallback = res.write("fonts/system/DroidSansFallback.ttf", "fallback");
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // FileUtils is shared by the whole process, so its root and search paths are saved here and
    // put back at the end.
    const std::string oldRoot = files.getResourceRoot();
    const std::vector<std::string> oldPaths = files.getSearchPaths();
    files.setResourceRoot(res.path());
    eng::BundledFontLocator locator;
    // Comparing as paths rather than strings ignores differences in how separators are written.
    EXPECT_EQ(fs::path(locator.systemFont("Droid Sans")), fs::path(system));
    EXPECT_EQ(fs::path(locator.systemFont("Anything At All")), fs::path(system));
    EXPECT_EQ(fs::path(locator.fallbackFont()), fs::path(fallback));

    // When neither file exists, both lookups answer with an empty string.
    eng::BundledFontLocator missing("fonts/system/none.ttf", "fonts/system/none-either.ttf");
    EXPECT_EQ(missing.systemFont("Droid Sans"), "");
    EXPECT_EQ(missing.fallbackFont(), "");
    files.setResourceRoot(oldRoot);
    files.setSearchPaths(oldPaths);
}

TEST(TexturePixelsTest, KeptUntilTheFirstDrawUnlessTheHostNamesItsOneRenderer) {
    // The software renderer draws into this surface, so no window is needed, and the surface must
    // outlive the renderer.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    const auto make = [] {
        auto* t = eng::Texture::createWithSurface(SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32),
                                                  "pixels");
        // Retain before draining: the pool's reference goes with the drain, leaving the caller
        // with one to release.
        t->retain();
        eng::AutoreleasePool::instance().drain();
        return t;
    };

    eng::Texture* kept = make();
    ASSERT_NE(kept->getSurface(), nullptr);
    SDL_Texture* copy = kept->textureFor(renderer);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(kept->getSurface(), nullptr) << "the default keeps the pixels";
    // Drops the copy made for this renderer; the next textureFor() can build another because the
    // pixels were kept.
    eng::Texture::forgetRenderer(renderer);
    EXPECT_NE(kept->textureFor(renderer), nullptr) << "so a renderer can take them up again";

    // Applies to textures made from here on; the earlier one has already shown the default.
    eng::Texture::uploadAtOnce(renderer);
    eng::Texture* eager = make();
    EXPECT_EQ(eager->getSurface(), nullptr) << "uploaded as it was made, no pixels kept";
    SDL_Texture* first = eager->textureFor(renderer);
    EXPECT_NE(first, nullptr);
    // The same pointer must come back, since no pixels remain to build a second copy from.
    EXPECT_EQ(eager->textureFor(renderer), first);
    // The size has to be held apart from the surface, which is already gone.
    EXPECT_EQ(eager->getPixelsWide(), 4);
    EXPECT_EQ(eager->getPixelsHigh(), 2);
    eager->replaceSurface(SDL_CreateRGBSurfaceWithFormat(0, 6, 3, 32, SDL_PIXELFORMAT_RGBA32));
    EXPECT_EQ(eager->getSurface(), nullptr) << "new pixels go the same way";
    EXPECT_NE(eager->textureFor(renderer), nullptr);
    EXPECT_EQ(eager->getPixelsWide(), 6);
    // The setting is static, so it is cleared before the renderer is destroyed and later tests get
    // the default.
    eng::Texture::uploadAtOnce(nullptr);

    // Destroying an SDL renderer also destroys its textures, so the copies are forgotten and both
    // objects released first.
    eng::Texture::forgetRenderer(renderer);
    kept->release();
    eager->release();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

} // namespace
