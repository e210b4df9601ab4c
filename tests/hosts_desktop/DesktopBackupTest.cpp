// The desktop's progress files: the Documents folder as the user's XDG user dirs name it
// (made when missing, a file already there never overwritten), and the program's
// --export-progress / --import-progress round trip with its exit statuses.

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/platform/UserStore.h"
#include "game/common/ProgressFile.h"
#include "hosts/desktop/DocumentsFileExchange.h"

// The spawned program gets this process's environment through it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the length of a scope and puts the earlier state back at its
// end.
class Env {
public:
    Env(const char* name, const std::string& value) : name_(name) {
        // The old value is copied, since the setenv below may change or free what getenv pointed
        // to. The flag tells a variable that was empty from one that was not set.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~Env() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// Reads in binary, so the bytes come back unchanged; a file that cannot be opened gives an empty
// string.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DocumentsFolder, FollowsTheUsersDirsFile) {
    yktest::TempDir dir;
    const std::string home = dir.path() + "/home", config = dir.path() + "/config";
    fs::create_directories(config);
    // Both variables are set, so the real user's folders play no part; they are put back when the
    // test ends.
    Env h("HOME", home), c("XDG_CONFIG_HOME", config);
    const struct {
        const char* line;   // of user-dirs.dirs; null = no file
        std::string folder;
    } cases[] = {
        {nullptr, home + "/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"", home + "/Papiere"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs\"", "/srv/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"", home + "/Documents"},   // turned off: the usual folder
        {"# XDG_DOCUMENTS_DIR=\"$HOME/x\"", home + "/Documents"},
    };
    for (const auto& k : cases) {
        // Clears the file of the case before, which also leaves the null case with no file at all.
        fs::remove(config + "/user-dirs.dirs");
        // The desktop line comes first, so the reader has to pass over other entries. The stream
        // is a temporary and closes at the end of this statement, before the file is read.
        if (k.line) std::ofstream(config + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" << k.line << "\n";
        EXPECT_EQ(yomineko::DocumentsFileExchange::documentsFolder(), k.folder) << (k.line ? k.line : "no file");
    }
}

TEST(DocumentsFolder, IsMadeWhenMissingAndNothingThereIsOverwritten) {
    yktest::TempDir dir;
    const std::string folder = dir.path() + "/Documents/new";
    // The folder and its parent do not exist yet; the first offer has to make both.
    yomineko::DocumentsFileExchange files(folder);
    std::string where;
    ASSERT_TRUE(files.offer("yomineko-a-2025-04-07.yomineko", "first", where)) << where;
    EXPECT_EQ(where, folder + "/yomineko-a-2025-04-07.yomineko");
    ASSERT_TRUE(files.offer("yomineko-a-2025-04-07.yomineko", "second", where)) << where;
    // The number goes before the extension, so the second file still ends in ".yomineko".
    EXPECT_EQ(where, folder + "/yomineko-a-2025-04-07 (2).yomineko");
    EXPECT_EQ(read(folder + "/yomineko-a-2025-04-07.yomineko"), "first");
    EXPECT_EQ(read(where), "second");
    // A name with a folder in it stays in the Documents folder.
    ASSERT_TRUE(files.offer("../../escape.yomineko", "x", where));
    EXPECT_EQ(fs::path(where).parent_path(), fs::path(folder));
}

// Runs the desktop program and waits for it. Gives its exit status, 128 plus the signal number if
// a signal ended it, or -1 if it could not be started.
int run(std::vector<std::string> args) {
    args.insert(args.begin(), YK_DESKTOP_PROGRAM);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not change until the spawn is done.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and errors go to /dev/null, so the refusals tried below do not clutter the test log.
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

TEST(DesktopProgressOptions, ExportImportRoundTripAndRefusals) {
    yktest::TempDir dir;
    // The export target ends in a slash: it names a folder, and the program picks the file name
    // itself.
    const std::string from = dir.path() + "/from", to = dir.path() + "/to", out = dir.path() + "/out/";
    eng::UserStore& store = eng::UserStore::getInstance();
    ASSERT_TRUE(store.open(from));
    store.setIntegerForKey("question3-4", 2);
    store.setIntegerForKey("review3_4_5_box", 5);
    // Closed before the program runs, as the program has to open the same store.
    store.close();

    ASSERT_EQ(run({"--data-dir", from, "--export-progress", out}), 0);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string file = files[0].string();
    EXPECT_EQ(files[0].extension(), ".yomineko");

    ASSERT_EQ(run({"--data-dir", to, "--import-progress", file}), 0);
    // The import went into an empty data folder and still landed in "child2": it adds a child and
    // leaves the first one, kept in the data folder itself, alone.
    ASSERT_TRUE(store.open(to + "/child2"));
    EXPECT_EQ(store.getIntegerForKey("question3-4"), 2);
    EXPECT_EQ(store.getIntegerForKey("review3_4_5_box"), 5);
    store.close();

    std::string bad = read(file);
    // Flips a single bit a third of the way in; the length stays the same, so only a check of the
    // contents can notice.
    bad[bad.size() / 3] ^= 0x20;
    std::ofstream(dir.path() + "/bad.yomineko", std::ios::binary) << bad;
    // Status 1 is for a file that cannot be taken, 2 for options that do not fit together. The
    // working replacement comes last, so the refusals run before the first child's progress
    // changes.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--data-dir", to, "--import-progress", dir.path() + "/bad.yomineko"}, 1},
        {{"--data-dir", to, "--import-progress", dir.path() + "/missing.yomineko"}, 1},
        {{"--data-dir", to, "--import-progress", dir.path()}, 1},
        {{"--data-dir", to, "--replace-current"}, 2},   // only with --import-progress
        {{"--data-dir", to, "--import-progress", file, "--replace-current"}, 0},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += " " + a;
        EXPECT_EQ(run(c.args), c.status) << shown;
    }
    ASSERT_TRUE(store.open(to));
    EXPECT_EQ(store.getIntegerForKey("question3-4"), 2) << "replaced the first child's progress";
    // Still the first child and the one added by the first import; the replacement added none
    // either.
    EXPECT_EQ(store.getIntegerForKey("childCount"), 2) << "the bad files added no child";
    store.close();
}

} // namespace
