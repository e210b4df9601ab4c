// Each script of tests/golden/scripts runs through the QA session (fixed seed, fixed frame
// size) and what it produced must match tests/golden/expected/<run>/ exactly: the event log
// without debug lines, and every file the script wrote (tree and store dumps, made readable).
// With YK_UPDATE_GOLDEN=1 the run rewrites its expected files instead.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include "hosts/headless/QaSession.h"
#include "tests/golden/GoldenFiles.h"

namespace fs = std::filesystem;

namespace yomineko::golden {
namespace {

const fs::path kGoldenDir = fs::path(YK_SOURCE_DIR) / "tests" / "golden";
constexpr const char* kEventsFile = "events.jsonl";
constexpr const char* kUpdateVariable = "YK_UPDATE_GOLDEN";

// One script at one frame size, the parameter of a test. The script is copied in, so a run does
// not depend on the list from readScripts.
struct GoldenRun {
    GoldenScript script;
    FrameSize size;
    std::string name;
};

std::vector<GoldenRun> allRuns() {
    std::string error;
    std::vector<GoldenRun> runs;
    for (const GoldenScript& script : readScripts(kGoldenDir / "scripts", error))
        for (const FrameSize& size : script.frameSizes) runs.push_back({script, size, runName(script, size)});
    // A bad setting in one script leaves no runs at all, so the failure recorded here is what
    // tells the reason.
    if (!error.empty()) ADD_FAILURE() << error;
    return runs;
}

// The run's name as a test name: letters, digits and "_".
std::string testName(const std::string& runName) {
    // "title-640x960" becomes "title_640x960". Run names must still differ after this, as gtest
    // wants unique test names. The cast matters because isalnum is undefined for negative char
    // values.
    std::string name;
    for (char c : runName) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of GoldenRun.
void PrintTo(const GoldenRun& run, std::ostream* out) { *out << run.name; }

// Only the exact value "1" rewrites files; unset, "0" or "true" compare as usual.
bool updating() {
    const char* value = std::getenv(kUpdateVariable);
    return value && std::string(value) == "1";
}

// A file that cannot be opened reads as empty text.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The script runs with a scratch folder as working directory, so its `tree x.json` and
// `store x.json` land there; the working directory is put back afterwards.
class ScratchFolder {
public:
    // The process id keeps test processes running side by side apart. previous_ is taken before
    // the directory changes, and remove_all clears what an earlier process with the same id may
    // have left.
    explicit ScratchFolder(const std::string& name)
        : path_(fs::temp_directory_path() / ("yk-golden-" + name + "-" + std::to_string(::getpid()))),
          previous_(fs::current_path()) {
        fs::remove_all(path_);
        fs::create_directories(path_);
        fs::current_path(path_);
    }
    // Leaves the folder before deleting it. The error_code overloads report failure without
    // throwing, which a destructor must not do.
    ~ScratchFolder() {
        std::error_code ec;
        fs::current_path(previous_, ec);
        fs::remove_all(path_, ec);
    }
    // A copy would delete the folder and switch the working directory back while the first object
    // still needs both.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_, previous_;
};

// File name -> readable content of everything the run produced.
std::map<std::string, std::string> produce(const GoldenRun& run, std::string& error) {
    // Must come before the session, whose script writes relative to the working directory.
    ScratchFolder scratch(run.name);
    qa::QaOptions options;
    options.frameWidth = run.size.width;
    options.frameHeight = run.size.height;
    options.resourceDir = YK_RESOURCE_DIR;
    options.seed = run.script.seed;
    std::map<std::string, std::string> out;
    {
        // The inner block ends the session before the folder is read, so its destructor has run by
        // then.
        qa::QaSession session(options);
        if (!session.ok() || !session.run(run.script.text)) {
            error = session.error();
            return out;
        }
        if (run.script.events) out[kEventsFile] = eventLines(session.events());
    }
    for (const auto& entry : fs::recursive_directory_iterator(scratch.path()))
        if (entry.is_regular_file())
            out[fs::relative(entry.path(), scratch.path()).generic_string()] = tidyDump(readFile(entry.path()));
    return out;
}

std::string refreshHint(const GoldenRun& run) {
    return "If the new behaviour is right, refresh the expected files and review their diff:\n"
           "  scripts/update-golden [BUILD-DIR]\n"
           "or: YK_UPDATE_GOLDEN=1 " YK_BINARY_DIR "/tests/golden/golden_test --gtest_filter='*/" +
           testName(run.name) + "'\n"
           "(run name \"" + run.name + "\", script tests/golden/scripts/" + run.script.file.filename().string() + ")";
}

class GoldenTest : public testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenTest, MatchesExpectedFiles) {
    const GoldenRun& run = GetParam();
    std::string error;
    const std::map<std::string, std::string> actual = produce(run, error);
    ASSERT_TRUE(error.empty()) << run.script.file << " failed: " << error
                               << "\n(a script that taps a fish by its kana follows the built question files: "
                                  "when a question changed, change the kana in the script)";
    ASSERT_FALSE(actual.empty()) << run.name << " produced nothing to compare";

    const fs::path expectedDir = kGoldenDir / "expected" / run.name;
    if (updating()) {
        // Clearing the folder first drops expected files the run no longer makes. The two
        // assertions above come before this, so a failed or empty run leaves the old files alone.
        fs::remove_all(expectedDir);
        for (const auto& [file, text] : actual) writeFile(expectedDir / file, text);
        GTEST_SKIP() << "rewrote " << expectedDir;
    }

    std::map<std::string, std::string> expected;
    // A missing folder sets `ec` instead of throwing; the map stays empty and the assertion below
    // prints how to create the files.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(expectedDir, ec))
        if (entry.is_regular_file())
            expected[fs::relative(entry.path(), expectedDir).generic_string()] = readFile(entry.path());
    ASSERT_FALSE(expected.empty()) << "no expected files in " << expectedDir << "\n" << refreshHint(run);

    // Differences are gathered over all files, in both directions, so one failure shows everything
    // that changed.
    std::string report;
    for (const auto& [file, text] : expected) {
        const auto it = actual.find(file);
        if (it == actual.end()) report += "expected/" + run.name + "/" + file + " was not produced by the run\n";
        else report += firstDifference(text, it->second, run.name + "/" + file);
    }
    for (const auto& [file, text] : actual)
        if (!expected.count(file)) report += "the run produced " + file + ", which has no expected file\n";
    EXPECT_TRUE(report.empty()) << report << refreshHint(run);
}

INSTANTIATE_TEST_SUITE_P(golden, GoldenTest, testing::ValuesIn(allRuns()), [](const auto& info) { return testName(info.param.name); });

} // namespace
} // namespace yomineko::golden
