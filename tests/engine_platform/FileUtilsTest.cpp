/*
 * Checks how a file name becomes a path and then bytes: the resource root is tried first, then the
 * search paths in order, with resolution folders laid over both. The fixture tests build small
 * trees in a temporary folder, point the shared FileUtils instance at it, and tell by the text
 * that comes back which copy won. Later cases cover misses, folders, links and files that change
 * between lookups. The two tables at the end exercise static path helpers that need neither the
 * fixture nor a disk.
 */
#include "engine/platform/FileUtils.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using yktest::LogCapture;
using yktest::TempDir;

// FileUtils is one instance for the whole process, so its root and path lists would carry over
// from one test to the next. They are therefore reset on both sides of each test.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.setResourceRoot(dir.path());
        files.setSearchPaths({});
        files.setResolutionFolders({});
    }
    // Runs while dir still exists, as members are destroyed only after TearDown, so the instance
    // is never left pointing at a root whose TempDir is gone.
    void TearDown() override {
        files.setResourceRoot("");
        files.setSearchPaths({});
        files.setResolutionFolders({});
    }
    eng::FileUtils& files = eng::FileUtils::getInstance();
    TempDir dir;
};

TEST_F(FileUtilsTest, EarlierSearchPathWins) {
    dir.write("images/both.png", "from images");
    dir.write("illust/both.png", "from illust");
    dir.write("illust/only.png", "illust only");
    // "item" is never created on disk: a search path without a folder must be passed over, not end
    // the lookup.
    for (const char* p : {"item", "images", "illust"}) files.addSearchPath(p);

    EXPECT_EQ(files.fullPathForFilename("both.png"), dir.path() + "/images/both.png");
    EXPECT_EQ(files.getStringFromFile("both.png"), "from images");
    EXPECT_EQ(files.getStringFromFile("only.png"), "illust only");
}

TEST_F(FileUtilsTest, ResourceRootComesBeforeEveryPath) {
    dir.write("x.txt", "root");
    dir.write("images/x.txt", "images");
    files.addSearchPath("images");
    EXPECT_EQ(files.getStringFromFile("x.txt"), "root");
}

TEST_F(FileUtilsTest, FolderNamesAreTriedAgainstEachPath) {
    dir.write("res/util/x.png", "res util");
    dir.write("util/y.png", "root util");
    files.addSearchPath("images");
    files.addSearchPath("res");
    // The folder part stays on the name while each base is tried: util/x.png is absent under the
    // root and under images, then found as res/util/x.png.
    EXPECT_EQ(files.getStringFromFile("util/x.png"), "res util");
    EXPECT_EQ(files.getStringFromFile("util/y.png"), "root util");
}

TEST_F(FileUtilsTest, FrontInsertsAndAbsolutePathsStandAlone) {
    TempDir other;
    other.write("f.txt", "other");
    dir.write("later/f.txt", "later");
    files.addSearchPath("later");
    // The second argument puts the path at the front, so this f.txt beats the one in "later"
    // although it was added afterwards.
    files.addSearchPath(other.path(), true);
    EXPECT_EQ(files.getSearchPaths().front(), other.path());
    EXPECT_EQ(files.getStringFromFile("f.txt"), "other");
    // A full path is used as it is.
    EXPECT_EQ(files.getStringFromFile(dir.path() + "/later/f.txt"), "later");
}

TEST_F(FileUtilsTest, PathChangesAreSeenAfterEarlierLookups) {
    dir.write("b/f.txt", "b");
    dir.write("a/f.txt", "a");
    files.addSearchPath("b");
    EXPECT_EQ(files.getStringFromFile("f.txt"), "b");
    // f.txt has already been resolved to b/f.txt, so an answer remembered from before must not
    // survive the change of the list.
    files.addSearchPath("a", true);
    EXPECT_EQ(files.getStringFromFile("f.txt"), "a");
}

TEST_F(FileUtilsTest, ResolutionFolderMirrorsTheTreeAndComesFirst) {
    dir.write("images/cat.png", "2x cat");
    dir.write("4x/images/cat.png", "4x cat");
    dir.write("util/window.png", "2x window");
    dir.write("4x/util/window.png", "4x window");
    dir.write("illust/plain.png", "2x only");
    dir.write("sound/bgm.mp3", "music");
    for (const char* p : {"images", "illust", "sound"}) files.addSearchPath(p);
    EXPECT_EQ(files.getStringFromFile("cat.png"), "2x cat");
    // cat.png was just read from the plain tree. From here 4x/images/cat.png is tried before
    // images/cat.png, so the new setting must also displace that earlier answer.
    files.setResolutionFolders({"4x"});
    // Bare names through the search paths, folder names from the root, both in the mirror.
    EXPECT_EQ(files.getStringFromFile("cat.png"), "4x cat");
    EXPECT_EQ(files.getStringFromFile("util/window.png"), "4x window");
    // What the mirror lacks comes from the plain tree.
    EXPECT_EQ(files.getStringFromFile("plain.png"), "2x only");
    EXPECT_EQ(files.getStringFromFile("bgm.mp3"), "music");
    // util is not a search path, so the bare name misses even though window.png lies in both
    // trees.
    EXPECT_TRUE(files.isFileExist("window.png") == false);
    EXPECT_TRUE(files.isFileExist("util/window.png"));
    files.setResolutionFolders({});
    EXPECT_EQ(files.getStringFromFile("util/window.png"), "2x window");
}

TEST_F(FileUtilsTest, AbsoluteSearchPathsHaveNoMirror) {
    TempDir other;
    other.write("f.png", "outside");
    // A decoy: it would win if the resolution folder were also applied below an absolute search
    // path.
    other.write("4x/f.png", "outside 4x");
    files.addSearchPath(other.path());
    files.setResolutionFolders({"4x"});
    EXPECT_EQ(files.getStringFromFile("f.png"), "outside");
}

TEST_F(FileUtilsTest, MissingFileGivesEmptyTextAndOneLogLine) {
    LogCapture log;
    files.addSearchPath("images");
    EXPECT_EQ(files.fullPathForFilename("nothere.png"), "");
    EXPECT_EQ(files.getStringFromFile("nothere.png"), "");
    EXPECT_TRUE(files.getDataFromFile("nothere.png").empty());
    EXPECT_FALSE(files.isFileExist("nothere.png"));
    // Four lookups missed the same name through different calls, yet the log holds one line for
    // it.
    EXPECT_EQ(log.count("nothere.png"), 1);
}

TEST_F(FileUtilsTest, FoldersAreNotFiles) {
    dir.write("images/sub/inner.txt", "x");
    files.addSearchPath("images");
    EXPECT_FALSE(files.isFileExist("sub"));
    EXPECT_EQ(files.fullPathForFilename("sub"), "");
}

// Folders are listed once; files written into the tree later are still found, and a file
// put in front of another of its name is seen after a rescan. Links to files are files.
TEST_F(FileUtilsTest, ListedFoldersStillSeeLaterFiles) {
    dir.write("images/a.png", "images a");
    files.addSearchPath("images");
    EXPECT_EQ(files.getStringFromFile("a.png"), "images a");

    // The lookup of a.png has already gone through images, so this file is newer than that visit
    // and must be found without a rescan.
    dir.write("images/b.png", "images b");
    EXPECT_EQ(files.getStringFromFile("b.png"), "images b");

    dir.write("a.png", "root a");
    // The root outranks images, but a.png was already answered from there, and that answer stands
    // until rescan() drops it.
    EXPECT_EQ(files.getStringFromFile("a.png"), "images a");
    files.rescan();
    EXPECT_EQ(files.getStringFromFile("a.png"), "root a");

    TempDir other;
    other.write("target.png", "linked");
    ASSERT_EQ(::symlink((other.path() + "/target.png").c_str(), (dir.path() + "/images/link.png").c_str()), 0);
    // A link to a folder, with a name that looks like an image: what the link leads to decides,
    // not the extension.
    ASSERT_EQ(::symlink(other.path().c_str(), (dir.path() + "/images/folder.png").c_str()), 0);
    files.rescan();
    EXPECT_EQ(files.getStringFromFile("link.png"), "linked");
    EXPECT_FALSE(files.isFileExist("folder.png"));
}

TEST_F(FileUtilsTest, WholeFileKeepsEveryByte) {
    // The length is given because the text holds a zero byte; without it the string would end
    // after "a". The carriage return and the byte order mark would reveal any text-mode conversion
    // or stripping.
    std::string bytes("a\0b\r\n\xEF\xBB\xBF", 8);
    dir.write("data/bin.txt", bytes);
    files.addSearchPath("data");
    EXPECT_EQ(files.getStringFromFile("bin.txt"), bytes);
    auto data = files.getDataFromFile("bin.txt");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
}

// The result keeps its trailing slash and is empty for a bare name, so a sibling's name can be
// appended directly: "a/b/" plus "d.png" gives "a/b/d.png".
TEST(FileUtilsDirectoryOf, Table) {
    struct Case {
        const char* path;
        const char* dir;
    } cases[] = {{"a/b/c.plist", "a/b/"}, {"c.plist", ""}, {"/abs/x.png", "/abs/"}, {"dir/", "dir/"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(eng::FileUtils::directoryOf(c.path), c.dir) << c.path;
}

// A ".." counts only as a whole path component, so "a..b.png" and "..x/y" pass. Any such component
// refuses the name, even in "a/b/..", which would still end inside the tree. Empty names and names
// with a leading slash are refused too.
TEST(FileUtilsNameInsideTree, Table) {
    struct Case {
        const char* name;
        bool inside;
    } cases[] = {
        {"x.png", true},        {"util/x.png", true},  {"a..b.png", true},   {"..x/y", true},  {"./x.png", true},
        {"", false},            {"/etc/passwd", false}, {"../x.png", false}, {"..", false},    {"a/../../x", false},
        {"a/b/..", false},      {"//x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::FileUtils::isNameInsideTree(c.name), c.inside) << c.name;
}

} // namespace
