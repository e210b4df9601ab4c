// A second copy of the game on a data folder the first copy plays in, whichever child plays
// there: it is refused before it runs anything, and nothing of the first copy changes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/platform/UserStore.h"
#include "game/family/Family.h"
#include "hosts/headless/QaSession.h"
#include "tests/support/QaSessions.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace yomineko::test {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<qa::QaSession> session(const std::string& dataDir) { return builtTreeSession(dataDir); }

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file under the data folder with a digest of its bytes.
std::map<std::string, size_t> filesUnder(const fs::path& dir) {
    std::map<std::string, size_t> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().string()] = std::hash<std::string>()(readFile(e.path()));
    return out;
}

struct CopyRun {
    int status = -1;
    std::string output;
};

// The QA driver as the second copy, on dataDir.
CopyRun secondCopy(const std::string& dataDir, const std::string& script) {
    const fs::path out = fs::temp_directory_path() / ("yk-second-copy-" + std::to_string(::getpid()) + ".txt");
    std::vector<std::string> args = {YK_QA_PROGRAM, "--data-dir", dataDir, "-e", script};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    CopyRun r;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.output = readFile(out);
    fs::remove(out);
    return r;
}

// How the first copy came to play the child it plays when the second one starts.
enum class FirstCopy { LaunchedOnChild2, SwitchedToChild2, SwitchedBackToChild1 };

struct SecondCopyCase {
    const char* name;
    FirstCopy first;
    const char* script; // what the second copy tries
};

class SecondCopy : public ::testing::TestWithParam<SecondCopyCase> {};

TEST_P(SecondCopy, IsRefusedAndTheFirstCopyKeepsItsChildren) {
    const SecondCopyCase& c = GetParam();
    yktest::TempDir dir;
    const bool relaunch = c.first == FirstCopy::LaunchedOnChild2;
    {
        auto s = session(dir.path());
        ASSERT_TRUE(s->run("set whereFrom 2\nstart main\nframes 1")) << s->error();
        ASSERT_TRUE(Family::add("Ken", 1));
        ASSERT_TRUE(Family::add("Mio", 2));
        if (relaunch) ASSERT_TRUE(Family::switchTo(1)); // child 2 has the last turn
        if (!relaunch) {
            // The first copy plays on: a child switch closes the first child's store.
            ASSERT_TRUE(Family::switchTo(1));
            if (c.first == FirstCopy::SwitchedBackToChild1) ASSERT_TRUE(Family::switchTo(0));
            ASSERT_TRUE(s->run("frames 1"));
            const auto before = filesUnder(dir.path());
            const CopyRun b = secondCopy(dir.path(), c.script);
            EXPECT_EQ(b.status, 1) << b.output;
            EXPECT_NE(b.output.find("already open"), std::string::npos) << b.output;
            EXPECT_EQ(filesUnder(dir.path()), before) << "the second copy touched no file";
            ASSERT_EQ(Family::children().size(), 3u);
            EXPECT_EQ(Family::children()[2].name, "Mio");
            EXPECT_EQ(Family::activeSlot(), c.first == FirstCopy::SwitchedBackToChild1 ? 0 : 1);
            // The first copy's next stamp lands in the store the list points at.
            ASSERT_TRUE(s->run("set question1-1 2"));
            const std::string playing = Family::storeFolder(Family::active().id);
            s.reset();
            auto& store = eng::UserStore::getInstance();
            ASSERT_TRUE(store.open(playing));
            EXPECT_EQ(store.getIntegerForKey("question1-1"), 2);
            store.close();
            return;
        }
    }
    auto s = session(dir.path());
    ASSERT_TRUE(s->run("set whereFrom 2\nstart main\nframes 1")) << s->error();
    ASSERT_EQ(Family::activeSlot(), 1) << "child 2 plays on after the launch";
    const auto before = filesUnder(dir.path());
    const CopyRun b = secondCopy(dir.path(), c.script);
    EXPECT_EQ(b.status, 1) << b.output;
    EXPECT_NE(b.output.find("already open"), std::string::npos) << b.output;
    EXPECT_EQ(filesUnder(dir.path()), before) << "the second copy touched no file";
    ASSERT_EQ(Family::children().size(), 3u);
    ASSERT_TRUE(s->run("set question1-1 2"));
    EXPECT_EQ(s->key("question1-1"), 2);
}

// The second copy's attempts: play (the first child, as it did), write the children's list
// as adding a child does, and drop a child from it as removing one does.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondCopy,
    ::testing::Values(
        SecondCopyCase{"playsAfterALaunchOnChild2", FirstCopy::LaunchedOnChild2, "launch; wait 1; set question1-1 3"},
        SecondCopyCase{"addsAChildAfterALaunchOnChild2", FirstCopy::LaunchedOnChild2,
                       "set childCount 4; set child4_id 9; set childNextId 10"},
        SecondCopyCase{"playsWhileChild2Plays", FirstCopy::SwitchedToChild2, "launch; wait 1; set question1-1 3"},
        SecondCopyCase{"addsAChildWhileChild2Plays", FirstCopy::SwitchedToChild2,
                       "set childCount 4; set child4_id 9; set childNextId 10"},
        SecondCopyCase{"removesTheChildThatPlays", FirstCopy::SwitchedToChild2, "set childCount 2; set child2_id 3"},
        SecondCopyCase{"playsAfterTheFirstChildIsBack", FirstCopy::SwitchedBackToChild1,
                       "launch; wait 1; set question1-1 3"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace yomineko::test
