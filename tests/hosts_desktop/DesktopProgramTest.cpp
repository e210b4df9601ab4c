// The yomineko program refuses bad options with status 2 before opening any window, and a
// progress store it cannot open with status 1.

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/platform/UserStore.h"

// Starts the built program as a child process and judges it from outside. The table of Case rows
// goes through run(), which throws the output away and keeps the exit status. The second-copy test
// spawns by hand instead, because it needs its own environment and the child's stderr in a file.
// There this process plays the first copy, holding the store open while the child runs on the same
// folder.
extern char** environ;

namespace {

// Gives the exit code, 128 plus the signal number if the child was killed (signal 11 gives 139),
// or -1 if it could not be started, so a crash cannot pass for a refusal with 2.
int run(std::vector<std::string> args) {
    args.insert(args.begin(), YK_DESKTOP_PROGRAM);
    std::vector<char*> argv;
    // argv points into the strings' own buffers, so args must not change from here until the spawn
    // returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
        status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

struct Case {
    std::vector<std::string> args;
    int status;
};

// GoogleTest finds this by its name and argument type, and a failing row then prints as "[ --drill
// 0 ] -> 2".
void PrintTo(const Case& c, std::ostream* os) {
    *os << "[";
    for (const std::string& a : c.args) *os << " " << a;
    *os << " ] -> " << c.status;
}

class DesktopOptions : public ::testing::TestWithParam<Case> {};

TEST_P(DesktopOptions, ExitStatus) { EXPECT_EQ(run(GetParam().args), GetParam().status); }

INSTANTIATE_TEST_SUITE_P(Cases, DesktopOptions,
                         ::testing::Values(Case{{"--help"}, 0},
                                           Case{{"--frame-size", "480"}, 2},
                                           Case{{"--frame-size", "-4x3"}, 2},
                                           Case{{"--language", "de"}, 2},
                                           Case{{"--start", "title"}, 2},
                                           Case{{"--grade", "7"}, 2},
                                           Case{{"--drill", "0"}, 2},
                                           Case{{"--resources", "/nonexistent/res"}, 2},
                                           Case{{"--bogus"}, 2}));

// A second copy of the game on a data folder the first has open: it says so plainly and
// leaves before any window, and the first copy's store is as it was.
TEST(DesktopSecondCopy, SaysTheGameIsAlreadyOpenAndLeavesTheStoreAlone) {
    yktest::TempDir dir;
    eng::UserStore& store = eng::UserStore::getInstance();
    ASSERT_TRUE(store.open(dir.path()));
    // Differs from the --grade 2 given to the child, so a write by the child would show.
    store.setIntegerForKey("selectedGrade", 4);
    const std::string errFile = dir.path() + "/stderr.txt";
    std::vector<std::string> args = {YK_DESKTOP_PROGRAM, "--data-dir", dir.path(), "--grade", "2"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // No screen to show a window on, whatever the machine running the tests has.
    std::vector<std::string> envStore = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    // This list replaces the whole environment: the child inherits no variable from the test
    // process.
    std::vector<char*> env;
    for (std::string& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int status = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()), 0);
    // Waiting first means the child has finished writing its stderr before the file is read.
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::ifstream in(errFile);
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find("Yomineko is already open"), std::string::npos) << err;
    EXPECT_EQ(store.getIntegerForKey("selectedGrade"), 4);
    // The check above asks the store that stayed open; opening it again reads what the folder
    // holds after the child has gone.
    store.close();
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.getIntegerForKey("selectedGrade"), 4) << "the second copy wrote its --grade";
    store.close();
}

} // namespace
