// The yomineko-qa program as a reviewer runs it: exit status 0 / 1 / 2, the failing line
// on stderr, its event file, and the same run twice giving the same events.

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/platform/UserStore.h"

// POSIX leaves it to the program to declare environ. It is handed to posix_spawn so that the
// program runs with the test's own environment.
extern char** environ;

namespace fs = std::filesystem;

namespace yomineko::test {
namespace {

// The process id keeps test runs at the same time apart; within one run the path stays the same.
fs::path scratchPath() { return fs::temp_directory_path() / ("yk-qa-program-" + std::to_string(::getpid())); }

fs::path scratchDir() {
    fs::path dir = scratchPath();
    fs::create_directories(dir);
    return dir;
}

// The scratch folder goes when the program's tests are done.
struct ScratchCleanup : ::testing::Environment {
    void TearDown() override {
        // With an error_code, remove_all reports a failure instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(scratchPath(), ec);
    }
};
// The pointer exists for its initializer, which registers the environment before main runs the
// tests. googletest owns the object and deletes it.
const ::testing::Environment* const kScratchCleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

// A file that cannot be opened gives an empty string, so a caller to whom that matters has to
// check for it.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A status of -1 means that the program was not started.
struct Result {
    int status = -1;
    std::string err;
};

// Runs the program with these arguments; stdout and stderr go to a file we read back.
Result runProgram(const std::vector<std::string>& args) {
    static int counter = 0;
    const fs::path errFile = scratchDir() / ("stderr-" + std::to_string(++counter) + ".txt");
    std::vector<std::string> argvStore = {YK_QA_PROGRAM};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    // These point into the strings of argvStore, so that vector must not change from here until
    // the spawn.
    std::vector<char*> argv;
    for (std::string& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out the actions in this order: descriptor 2 is opened on the file first,
    // then 1 is made a copy of it. The other way round, stdout would go to the test's own stderr.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    pid_t pid = 0;
    Result r;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A signal gives 128 plus its number, so an abort (6) shows as 134 and cannot pass for
        // exit status 0, 1 or 2.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read after waitpid, when the program has ended and its output is complete.
    r.err = readFile(errFile);
    return r;
}

struct ExitCase {
    std::vector<std::string> args;
    int status;
    const char* mention; // in the output, or ""
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExitCase; a failure then shows the arguments instead of raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << "[";
    for (const std::string& a : c.args) *os << " " << a;
    *os << " ] -> " << c.status;
}

class ProgramExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProgramExit, Status) {
    const Result r = runProgram(GetParam().args);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    // An empty mention is found at position 0, so those cases check the status alone.
    EXPECT_NE(r.err.find(GetParam().mention), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramExit,
    ::testing::Values(
        ExitCase{{"-e", "set a 3; expect-key a 3"}, 0, ""},
        ExitCase{{"--frame-size", "1080x1920", "--language", "en", "--seed", "9", "-e", "frames 2"}, 0, ""},
        ExitCase{{"-e", "set a 3", "-e", "expect-key a 4"}, 1, "line 2: expect-key a 4"},
        ExitCase{{"-e", "frames 1\nteleport 3 4"}, 1, "line 2: teleport 3 4: unknown command"},
        ExitCase{{"-e", "start menu; tap-text 存在しない"}, 1, "line 1: tap-text 存在しない"},
        ExitCase{{}, 2, "no script"},
        ExitCase{{"--frame-size", "640", "-e", "frames 1"}, 2, "WxH"},
        ExitCase{{"--frame-size", "0x960", "-e", "frames 1"}, 2, "WxH"},
        ExitCase{{"--language", "fr", "-e", "frames 1"}, 2, "fr"},
        ExitCase{{"--seed", "many", "-e", "frames 1"}, 2, ""},
        ExitCase{{"--no-such-option"}, 2, "no-such-option"},
        ExitCase{{"/nonexistent/script.qa"}, 2, "cannot read the script"},
        ExitCase{{"--resources", "/nonexistent/res", "-e", "frames 1"}, 2, "no resource tree"},
        ExitCase{{"--help"}, 0, "--frame-size"}));

TEST(Program, AScriptFileFailureNamesTheFileAndLine) {
    const fs::path script = scratchDir() / "failing.qa";
    std::ofstream(script) << "# set up\nset selectedGrade 2\n\nexpect-key selectedGrade 3 # wrong on purpose\n";
    const Result r = runProgram({script.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(script.string() + ": line 4: expect-key selectedGrade 3"), std::string::npos) << r.err;
}

TEST(Program, TheRealGameTwiceWithOneSeedGivesOneEventLog) {
    const fs::path a = scratchDir() / "run-a.jsonl", b = scratchDir() / "run-b.jsonl";
    const std::string script = "launch; wait 3; tap 160 240; wait 1";
    ASSERT_EQ(runProgram({"--seed", "3", "--events", a.string(), "-e", script}).status, 0);
    ASSERT_EQ(runProgram({"--seed", "3", "--events", b.string(), "-e", script}).status, 0);
    const std::string first = readFile(a);
    // Two missing files would also compare equal, so the first has to hold something.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, readFile(b));
}

TEST(Program, DataFolderOutlivesTheRun) {
    const fs::path dir = scratchDir() / "data";
    fs::remove_all(dir);
    ASSERT_EQ(runProgram({"--data-dir", dir.string(), "-e", "set selectedGrade 5"}).status, 0);
    // Another process reads the value, so it must have come from the folder and not from memory.
    EXPECT_EQ(runProgram({"--data-dir", dir.string(), "-e", "expect-key selectedGrade 5"}).status, 0);
}

// A second copy on a data folder the game already has open, and a folder that is no folder:
// an error exit that says so, nothing run, the store as the first copy left it.
TEST(Program, AStoreThatCannotBeOpenedIsAnErrorExitThatTouchesNothing) {
    const fs::path dir = scratchDir() / "held";
    fs::remove_all(dir);
    // The test itself plays the first copy, holding the folder open while the spawned program
    // tries to use it.
    eng::UserStore& store = eng::UserStore::getInstance();
    ASSERT_TRUE(store.open(dir.string()));
    store.setIntegerForKey("selectedGrade", 4);
    const Result held = runProgram({"--data-dir", dir.string(), "-e", "set selectedGrade 1"});
    EXPECT_EQ(held.status, 1);
    EXPECT_NE(held.err.find("already open"), std::string::npos) << held.err;
    EXPECT_EQ(store.getIntegerForKey("selectedGrade"), 4);
    // Closing and opening again makes the last check depend on what the folder holds.
    store.close();
    ASSERT_TRUE(store.open(dir.string()));
    EXPECT_EQ(store.getIntegerForKey("selectedGrade"), 4);
    store.close();

    const fs::path notAFolder = scratchDir() / "plain-file";
    std::ofstream(notAFolder) << "x";
    // A path below a plain file cannot be made into a folder, whatever rights the test runs with.
    const Result unusable = runProgram({"--data-dir", (notAFolder / "data").string(), "-e", "frames 1"});
    EXPECT_EQ(unusable.status, 1);
    EXPECT_NE(unusable.err.find("cannot keep its progress"), std::string::npos) << unusable.err;
}

} // namespace
} // namespace yomineko::test
