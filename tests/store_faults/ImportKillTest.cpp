// A progress file brought in while the game is killed at random writes of its stores (the
// store kill test's pattern): a child process imports a six-grade file through the QA
// driver, as a new child or over the current one, and a write counter under SQLite kills
// it before or after its n-th write. At the next launch the family holds either the old
// state or the whole import, never a child with part of the file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "FaultyDisk.h"
#include "TestSupport.h"
#include "engine/base/StringFormat.h"
#include "engine/platform/UserStore.h"
#include "game/common/ProgressFile.h"
#include "game/family/Family.h"
#include "hosts/headless/QaSession.h"

extern char** environ;

namespace yomineko::test {
namespace {

namespace fs = std::filesystem;
using Store = std::vector<eng::UserStore::Change>;

constexpr int kRounds = 24;
constexpr unsigned kSeed = 29;
constexpr const char* kChildTest = "ImportKillChild.ImportsTheFile";

qa::QaOptions optionsFor(const std::string& dir) {
    qa::QaOptions o;
    o.dataDir = dir;
    o.resourceDir = YK_RESOURCE_DIR;
    return o;
}

// The file: six grades' records and some remembered misses.
ProgressFile sixGrades() {
    ProgressFile f;
    f.gameVersion = "1.0.0";
    f.childName = "はな";
    f.childColour = 1;
    f.madeOnDay = 20185;
    for (int g = 1; g <= 6; ++g) {
        f.progress.emplace_back(eng::format("catstatus%d", g), 11);
        for (int d = 1; d <= 30; ++d) {
            f.progress.emplace_back(eng::format("question%d-%d", g, d), 3);
            for (int q = 1; q <= 10; ++q) f.progress.emplace_back(eng::format("question%d_%d_%d_is_clear", g, d, q), 1);
            f.progress.emplace_back(eng::format("review%d_%d_1_box", g, d), 2);
        }
    }
    std::sort(f.progress.begin(), f.progress.end());
    return f;
}

Store progressOf(const eng::UserStore& st) {
    Store out;
    for (auto& c : st.all())
        if (!isDeviceKey(c.first)) out.push_back(std::move(c));
    return out;
}

// The child keys that are not 0 (a replace writes 0 over the keys the file lacks).
Store nonZero(const Store& s) {
    Store out;
    for (const auto& c : s)
        if (!(std::holds_alternative<int32_t>(c.second) && std::get<int32_t>(c.second) == 0)) out.push_back(c);
    return out;
}

// A device with one child who has played a little, and the file beside it.
void prepare(const std::string& dir, const std::string& file) {
    std::ofstream(file, std::ios::binary) << sixGrades().write();
    qa::QaSession s(optionsFor(dir));
    ASSERT_TRUE(s.run("set question1-1 1\nset catstatus1 2\nlaunch\nframes 1")) << s.error();
}

int runChild(const std::string& dir, const std::string& file, bool replace, long killAt, bool after,
             const std::string& output) {
    std::vector<std::string> args = {"/proc/self/exe", std::string("--gtest_filter=") + kChildTest};
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    envStore.push_back("YK_IMPORT_DIR=" + dir);
    envStore.push_back("YK_IMPORT_FILE=" + file);
    envStore.push_back(std::string("YK_IMPORT_REPLACE=") + (replace ? "1" : "0"));
    envStore.push_back("YK_KILL_AT=" + std::to_string(killAt));
    envStore.push_back(std::string("YK_KILL_AFTER=") + (after ? "1" : "0"));
    std::vector<char*> argv, env;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) == 0) {
        waitpid(pid, &status, 0);
        status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

// Run by the test below in a process of its own; skipped anywhere else. Exit 0 with the
// number of writes on stdout when it got to the end.
TEST(ImportKillChild, ImportsTheFile) {
    const char* dir = std::getenv("YK_IMPORT_DIR");
    if (!dir) GTEST_SKIP() << "only run as the child process of ImportKill";
    const long killAt = std::atol(std::getenv("YK_KILL_AT"));
    const bool after = std::string(std::getenv("YK_KILL_AFTER")) == "1";
    const bool replace = std::string(std::getenv("YK_IMPORT_REPLACE")) == "1";
    std::string problem;
    long writes = 0;
    {
        // Before the session, so the stores it opens are the counted ones; counted from the
        // import on.
        yktest::FaultyDisk disk;
        long base = -1;
        disk.onWrite([&](long n, bool done) {
            if (base >= 0 && n - base == killAt && done == after) ::kill(::getpid(), SIGKILL);
        });
        qa::QaSession session(optionsFor(dir));
        problem = session.run("launch\nframes 1") ? "" : session.error();
        base = disk.writes();
        const std::string command = std::string(replace ? "import-replace " : "import ") + std::getenv("YK_IMPORT_FILE");
        if (problem.empty() && !session.run(command)) problem = session.error();
        writes = disk.writes() - base;
    }
    std::printf("WRITES %ld\n", writes);
    if (!problem.empty()) std::fprintf(stderr, "session: %s\n", problem.c_str());
    std::fflush(nullptr);
    ::_exit(problem.empty() ? 0 : 3);
}

long writesOf(const std::string& output) {
    std::ifstream in(output);
    std::string word;
    long n = -1;
    while (in >> word)
        if (word == "WRITES") in >> n;
    return n;
}

TEST(ImportKill, AKilledImportLeavesTheOldStateOrTheWholeFile) {
    const Store file = sixGrades().progress;
    for (const bool replace : {false, true}) {
        yktest::TempDir work;
        const std::string fileName = work.path() + "/hana.yomineko";
        const std::string refDir = work.path() + "/reference";
        prepare(refDir, fileName);
        ASSERT_EQ(runChild(refDir, fileName, replace, 0, false, refDir + ".out"), 0);
        const long total = writesOf(refDir + ".out");
        ASSERT_GT(total, 2) << "the import writes its stores";

        std::mt19937 random(kSeed);
        std::uniform_real_distribution<double> within(0.0, 1.0);
        int oldState = 0, whole = 0;
        for (int round = 1; round <= kRounds; ++round) {
            const std::string dir = work.path() + "/round" + std::to_string(round);
            prepare(dir, fileName);
            // One kill in each of kRounds equal stretches of the import's writes; the last
            // round right after its last write, where the import has landed.
            long killAt = 1 + static_cast<long>((round - 1 + within(random)) * static_cast<double>(total) / kRounds);
            bool after = random() % 2 == 1;
            if (round == kRounds) {
                killAt = total;
                after = true;
            }
            const std::string what = std::string(replace ? "replace" : "new child") + ", round " +
                                     std::to_string(round) + ": killed " + (after ? "after" : "before") + " write " +
                                     std::to_string(killAt) + " of " + std::to_string(total);
            ASSERT_EQ(runChild(dir, fileName, replace, killAt, after, dir + ".out"), 128 + SIGKILL) << what;

            // The next launch.
            qa::QaSession s(optionsFor(dir));
            ASSERT_TRUE(s.run("launch\nframes 1")) << what << ": " << s.error();
            const Store first = nonZero(progressOf(eng::UserStore::getInstance()));
            const Store before = {{"catstatus1", 2}, {"question1-1", 1}};
            if (replace) {
                EXPECT_EQ(Family::children().size(), 1u) << what;
                const bool isOld = first == before, isWhole = first == file;
                EXPECT_TRUE(isOld || isWhole) << what << ": the child holds " << first.size() << " keys";
                oldState += isOld;
                whole += isWhole;
                continue;
            }
            EXPECT_EQ(first, before) << what << ": the first child's progress changed";
            if (Family::children().size() == 1u) {
                // Nothing of the import is left: its store was removed at the launch.
                for (const auto& e : fs::directory_iterator(dir))
                    EXPECT_FALSE(e.is_directory() && e.path().filename().string().rfind("child", 0) == 0)
                        << what << ": " << e.path().filename() << " left behind";
                ++oldState;
                continue;
            }
            ASSERT_EQ(Family::children().size(), 2u) << what;
            EXPECT_EQ(Family::children()[1].name, "はな") << what;
            ASSERT_TRUE(Family::switchTo(1)) << what;
            EXPECT_EQ(progressOf(eng::UserStore::getInstance()), file) << what << ": half a child";
            ++whole;
        }
        std::cout << "[import kill] " << (replace ? "replace" : "new child") << ": " << kRounds << " kills over "
                  << total << " writes: " << oldState << " left the old state, " << whole << " the whole import\n";
        EXPECT_EQ(oldState + whole, kRounds);
        EXPECT_GE(whole, 1) << "the import landed where it was killed after its last write";
    }
}

} // namespace
} // namespace yomineko::test
