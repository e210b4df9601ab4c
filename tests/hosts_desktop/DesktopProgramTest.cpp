// The yomineko program refuses bad options with status 2 before opening any window.

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// POSIX leaves this declaration to the program. Passing it on gives the child the same environment
// as the test.
extern char** environ;

namespace {

// Runs the program to its end and returns its exit status. Death by a signal gives 128 plus its
// number, as shells do: signal 11 gives 139. -1 means it could not be started, so neither case can
// pass for an expected 0 or 2.
int run(std::vector<std::string> args) {
    args.insert(args.begin(), YK_DESKTOP_PROGRAM);
    std::vector<char*> argv;
    // argv points into the strings of `args`, so the program name is inserted before this and the
    // vector must not change afterwards.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Usage and error messages of the child stay out of the test output; only the status is
    // checked.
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

} // namespace
