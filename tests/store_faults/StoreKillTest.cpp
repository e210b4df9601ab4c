// The real game killed at random write points of its progress store, and played on a full
// disk. A child process of this program plays one scripted session through the QA driver
// (presets, home, the drill menu, a whole drill answered, the result, the feeding, a grade
// reset and the delete-all); a write counter under SQLite kills it just before or just
// after its n-th write to the store. Each commit the game got back is written down by the
// child as it returns. After each kill the store must open as the next launch opens it,
// pass integrity_check, hold exactly what was acknowledged (or that plus the one commit
// in flight, never half of one) and let the game play on.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FaultyDisk.h"
#include "PrivateMount.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "game/content/DataString.h"
#include "game/menu/MenuScene.h"
#include "game/quiz/DetailScene.h"
#include "game/quiz/QuizRules.h"
#include "hosts/headless/QaSession.h"

extern char** environ;

namespace yomineko::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 80;
constexpr unsigned kSeed = 18;
constexpr const char* kChildTest = "StoreKillChild.PlaysTheSession";

// Drill 1 of grade 1 takes the points from 8 to 11: the plate fills and the cat eats.
constexpr const char* kPresets =
    "set question1-2 3\nset question1-3 3\nset question1-4 2\n"
    "set oldTotalScore1 8\nset oldtotal1 8\nset question3-7 2\nset catstatus3 4\n";

template <class Layer>
Layer* layerOf(qa::QaSession& s) {
    eng::Scene* scene = s.runningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<Layer*>(child)) return layer;
    return nullptr;
}

std::vector<std::string> readingOf(int grade, int drill, int question) {
    const std::string key = eng::format("q%d", quiz::recordNumber(drill, question));
    const char* value = DataString(key.c_str(), grade, nullptr);
    if (!value) return {};
    const auto fields = quiz::recordFields(value);
    return fields.size() > 1 ? quiz::eachChar(fields[1]) : std::vector<std::string>{};
}

// The session; "" when every step did what it should.
std::string playSession(qa::QaSession& s) {
    auto run = [&](const std::string& script) { return s.run(script) ? std::string() : s.error(); };
    std::string problem = run(std::string(kPresets) + "launch\nwait 8.2\ntap-picture menu1.png\nwait 13");
    if (problem.empty()) problem = run("tap-picture num1.png\nwait 1");
    for (int q = 1; problem.empty() && q <= 10; ++q) {
        DetailScene* quiz = layerOf<DetailScene>(s);
        if (!quiz) return "no quiz at question " + std::to_string(q);
        if (quiz->getFrameCount() < 100) problem = run("frames " + std::to_string(100 - quiz->getFrameCount()));
        for (const std::string& c : readingOf(1, 1, quiz->getQuestionNo()))
            if (problem.empty()) problem = run("tap-text " + c);
        if (problem.empty()) problem = run("frames 150");
    }
    if (problem.empty()) problem = run("frames 122\ntap-picture btn_close2.png\nwait 17");
    if (problem.empty() && !layerOf<MenuScene>(s)) problem = "not back on the drill menu";
    // The drill menu's grade reset, then home and the delete-all.
    if (problem.empty()) problem = run("tap-picture icon-reset.png\ntap-picture util/btn_yes_ja.png\nframes 2");
    if (problem.empty()) problem = run("tap-picture btn_back.png\nwait 1");
    if (problem.empty()) problem = run("tap-picture icon-reset.png\ntap-picture util/btn_yes_ja.png\nframes 2");
    return problem;
}

void writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// One acknowledged commit: the write count when it returned and its writes.
struct Commit {
    long at = 0;
    std::vector<std::pair<std::string, int>> writes;
    bool operator==(const Commit& o) const { return writes == o.writes; }
};

struct Acks {
    std::vector<Commit> commits;
    long writes = -1; // every write of the whole session, when it got to its end
};

// Lines "@<writes>\t<key>\t<value>\t..." per commit and "END <writes>" at the end.
Acks readAcks(const std::string& path) {
    Acks acks;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("END ", 0) == 0) {
            acks.writes = std::atol(line.c_str() + 4);
            continue;
        }
        if (line.empty() || line[0] != '@') continue;
        std::istringstream fields(line.substr(1));
        Commit c;
        std::string at, key, value;
        std::getline(fields, at, '\t');
        c.at = std::atol(at.c_str());
        while (std::getline(fields, key, '\t') && std::getline(fields, value, '\t')) c.writes.emplace_back(key, std::stoi(value));
        acks.commits.push_back(std::move(c));
    }
    return acks;
}

// Keys as the game reads them: an absent key reads 0, so a 0 and no key are the same (the
// delete-all removes keys, which its commit lists as writes of 0).
std::map<std::string, int> asRead(std::map<std::string, int> state) {
    for (auto it = state.begin(); it != state.end();) it = it->second == 0 ? state.erase(it) : std::next(it);
    return state;
}

std::map<std::string, int> stateAfter(const std::vector<Commit>& commits, size_t k) {
    std::map<std::string, int> state;
    for (size_t i = 0; i < k && i < commits.size(); ++i)
        for (const auto& [key, value] : commits[i].writes) state[key] = value;
    return asRead(std::move(state));
}

// Runs this program's child test; its exit status, or 128 + the signal that ended it.
int runChild(const std::string& dataDir, long killAt, bool afterTheWrite, const std::string& acks,
             const std::string& output) {
    std::vector<std::string> args = {"/proc/self/exe", std::string("--gtest_filter=") + kChildTest};
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    envStore.push_back("YK_KILL_DIR=" + dataDir);
    envStore.push_back("YK_KILL_AT=" + std::to_string(killAt));
    envStore.push_back(std::string("YK_KILL_AFTER=") + (afterTheWrite ? "1" : "0"));
    envStore.push_back("YK_KILL_ACKS=" + acks);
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

std::string integrityOf(const std::string& file) {
    sqlite3* db = nullptr;
    const std::string uri = "file:" + file + "?immutable=1";
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            verdict = sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return verdict;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---------------------------------------------------------------- the child

// Run by the tests below in a process of its own; skipped anywhere else.
TEST(StoreKillChild, PlaysTheSession) {
    const char* dir = std::getenv("YK_KILL_DIR");
    if (!dir) GTEST_SKIP() << "only run as the child process of StoreKill";
    const long killAt = std::atol(std::getenv("YK_KILL_AT"));
    const bool after = std::string(std::getenv("YK_KILL_AFTER")) == "1";
    const int acks = ::open(std::getenv("YK_KILL_ACKS"), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    yktest::FaultyDisk disk;
    disk.onWrite([&](long n, bool done) {
        if (n == killAt && done == after) ::kill(::getpid(), SIGKILL);
    });
    std::string problem;
    {
        qa::QaOptions options;
        options.dataDir = dir;
        options.resourceDir = YK_RESOURCE_DIR;
        qa::QaSession session(options);
        eng::UserStore::getInstance().setCommitObserver([&](const std::vector<eng::UserStore::Change>& writes) {
            std::string line = "@" + std::to_string(disk.writes());
            for (const auto& [key, value] : writes)
                line += "\t" + key + "\t" + (std::holds_alternative<int32_t>(value) ? std::to_string(std::get<int32_t>(value)) : "?");
            writeAll(acks, line + "\n");
        });
        problem = session.ok() ? playSession(session) : session.error();
        eng::UserStore::getInstance().setCommitObserver(nullptr);
    }
    writeAll(acks, "END " + std::to_string(disk.writes()) + "\n");
    ::close(acks);
    if (!problem.empty()) std::fprintf(stderr, "session: %s\n", problem.c_str());
    std::fflush(nullptr);
    ::_exit(problem.empty() ? 0 : 3);
}

// ---------------------------------------------------------------- kills

TEST(StoreKill, NoAcknowledgedProgressIsLostWhereverTheGameIsKilled) {
    yktest::TempDir work;
    const std::string refDir = work.path() + "/reference";
    ASSERT_EQ(runChild(refDir, 0, false, work.path() + "/reference.acks", work.path() + "/reference.out"), 0)
        << readText(work.path() + "/reference.out");
    const Acks reference = readAcks(work.path() + "/reference.acks");
    ASSERT_GT(reference.writes, 100);
    bool gradeReset = false, deleteAll = false;
    for (const Commit& c : reference.commits) {
        gradeReset = gradeReset || c.writes.size() == 334;
        deleteAll = deleteAll || c.writes.size() >= 2004; // and the day counts of answers
    }
    ASSERT_TRUE(gradeReset && deleteAll) << "the session reaches both resets";
    const long lastAck = reference.commits.back().at;

    // One kill point in each of kRounds equal stretches of the session's writes, so every
    // part of it (the first table, the drill, the resets, the closing checkpoint) gets some.
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<double> within(0.0, 1.0);
    int inTransactions = 0, inCheckpoint = 0, afterWrite = 0, inFlightLanded = 0;
    for (int round = 1; round <= kRounds; ++round) {
        const std::string dir = work.path() + "/round" + std::to_string(round);
        const long killAt =
            1 + static_cast<long>((round - 1 + within(random)) * static_cast<double>(reference.writes) / kRounds);
        const bool after = random() % 2 == 1;
        const std::string what = "round " + std::to_string(round) + ": killed " + (after ? "after" : "before") +
                                 " write " + std::to_string(killAt) + " of " + std::to_string(reference.writes);
        const std::string acksFile = dir + ".acks";
        const int status = runChild(dir, killAt, after, acksFile, dir + ".out");
        ASSERT_EQ(status, 128 + SIGKILL) << what << "\n" << readText(dir + ".out");
        afterWrite += after;
        const Acks acks = readAcks(acksFile);
        ASSERT_LE(acks.commits.size(), reference.commits.size()) << what;
        for (size_t i = 0; i < acks.commits.size(); ++i)
            ASSERT_EQ(acks.commits[i], reference.commits[i]) << what << ": the session went another way at commit " << i;
        const size_t acked = acks.commits.size();
        if (acked < reference.commits.size() && reference.commits[acked].writes.size() > 1) ++inTransactions;
        if (killAt > lastAck) ++inCheckpoint;

        // The next launch.
        eng::UserStore& store = eng::UserStore::getInstance();
        {
            yktest::LogCapture log;
            ASSERT_TRUE(store.open(dir)) << what;
            EXPECT_TRUE(store.isSaving()) << what;
            EXPECT_EQ(log.size(), 0u) << what << ": " << (log.size() ? log.sink().lines[0].text : "");
        }
        std::map<std::string, int> held;
        for (const auto& [key, value] : store.all()) held[key] = std::get<int32_t>(value);
        store.close();
        held = asRead(std::move(held));
        const bool exact = held == stateAfter(reference.commits, acked);
        const bool withInFlight = acked < reference.commits.size() && held == stateAfter(reference.commits, acked + 1);
        EXPECT_TRUE(exact || withInFlight) << what << ": the store holds " << held.size() << " keys, not the "
                                           << acked << " acknowledged commits (+ the one in flight)";
        inFlightLanded += withInFlight && !exact;
        EXPECT_EQ(integrityOf(dir + "/progress.sqlite"), "ok") << what;
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << what;

        // The game plays on from there.
        qa::QaOptions options;
        options.dataDir = dir;
        options.resourceDir = YK_RESOURCE_DIR;
        qa::QaSession relaunch(options);
        EXPECT_TRUE(relaunch.run("launch\nwait 3")) << what << ": " << relaunch.error();
    }
    std::cout << "[kill] " << kRounds << " rounds over " << reference.writes << " write points ("
              << reference.commits.size() << " commits): " << afterWrite << " killed right after a write, "
              << inTransactions << " inside a many-write commit, " << inCheckpoint
              << " in the closing checkpoint, " << inFlightLanded << " with the commit in flight landed; "
              << "0 lost, 0 half-done, 0 damaged\n";
}

// ---------------------------------------------------------------- a full disk

// The whole session on a small disk filled to the last byte: the game plays it through
// (every scene hands over in memory), says so once, and the disk is as it was.
TEST(StoreFullDisk, TheGamePlaysOnAndNothingOnDiskChanges) {
    yktest::TempDir dir;
    const yktest::MountedRun run = yktest::inSmallDisk(dir.path(), 1 << 20, [&]() -> std::string {
        const std::string data = dir.path() + "/data";
        eng::UserStore& store = eng::UserStore::getInstance();
        if (!store.open(data)) return "no store on the small disk";
        for (int d = 1; d <= 30; ++d) store.setIntegerForKey(eng::format("question2-%d", d), 3);
        store.close();
        if (!yktest::fillDisk(dir.path() + "/filler")) return "cannot fill the disk";
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator(data)) before[entry.path().string()] = readText(entry.path().string());

        std::string problem;
        int fullLines = 0;
        {
            qa::QaOptions options;
            options.dataDir = data;
            options.resourceDir = YK_RESOURCE_DIR;
            qa::QaSession session(options);
            if (!session.ok()) return session.error();
            if (session.key("question2-30") != 3) return "progress not read from the full disk";
            problem = playSession(session);
            for (const auto& e : session.eventsOf("log")) fullLines += e.name.find("disk full") != std::string::npos;
            if (problem.empty() && session.key("question2-30") != 0) problem = "the delete-all did not land in memory";
        }
        if (!problem.empty()) return problem;
        if (fullLines != 1) return "the full disk was said " + std::to_string(fullLines) + " times";
        std::map<std::string, std::string> after;
        for (const auto& entry : fs::directory_iterator(data)) after[entry.path().string()] = readText(entry.path().string());
        if (after != before) return "the disk changed";
        return "";
    });
    if (!run.ran) GTEST_SKIP() << "no small disk here: " << run.skipReason;
    EXPECT_EQ(run.failure, "");
}

} // namespace
} // namespace yomineko::test
