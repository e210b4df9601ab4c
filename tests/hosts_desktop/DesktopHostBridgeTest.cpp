// The desktop host bridge: every call logged, and openUri handing the address to the opener
// as one argument, never through a shell.

#include "hosts/desktop/DesktopHostBridge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace yomineko {
namespace {

struct LogCapture {
    LogCapture() { eng::Log::addSink(sink); }
    ~LogCapture() { eng::Log::removeSink(sink); }
    std::shared_ptr<eng::MemoryLogSink> sink = std::make_shared<eng::MemoryLogSink>();
};

// A stand-in opener that writes each argument it gets on its own line.
struct FakeOpener {
    FakeOpener() {
        dir = fs::temp_directory_path() / ("yk-opener-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        program = (dir / "opener").string();
        out = (dir / "args.txt").string();
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out << "'\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    ~FakeOpener() { fs::remove_all(dir); }
    // The arguments of the last run, once it has finished. CTest runs each case in its own
    // process, so the opener is this process's only child.
    std::string waitForArgs() {
        int status = 0;
        if (::waitpid(-1, &status, 0) < 0) return "<opener never ran>";
        std::ifstream in(out);
        if (!in) return "<opener wrote nothing>";
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
    std::string program, out;
};

TEST(DesktopHostBridge, AnswersTheIdentityAndLogsEveryCall) {
    LogCapture log;
    DesktopHostBridge bridge("jp.orvik.test", "9.9", "/nonexistent/opener");
    std::string id, version;
    EXPECT_TRUE(bridge.getAppId(id));
    EXPECT_TRUE(bridge.getAppVersion(version));
    EXPECT_EQ(id, "jp.orvik.test");
    EXPECT_EQ(version, "9.9");
    bridge.showAd(true);
    bridge.showCenterAd(false);
    bridge.showInterAd(true);
    std::vector<std::string> lines;
    for (const auto& l : log.sink->lines) lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"getAppId -> jp.orvik.test", "getAppVersion -> 9.9", "showAd(true)",
                                               "showCenterAd(false)", "showInterAd(true)"}));
}

TEST(DesktopHostBridge, OpenUriPassesTheAddressAsOneArgumentWithoutAShell) {
    FakeOpener opener;
    const fs::path marker = opener.dir / "pwned";
    // Shell syntax in the address must stay text.
    const std::string uri = "market://details?id=x&y=1;touch " + marker.string() + " $(touch " + marker.string() +
                            ") `id` | cat > /dev/null 'q\" ねこ";
    DesktopHostBridge bridge("id", "1", opener.program);
    ASSERT_TRUE(bridge.openUri(uri));
    EXPECT_EQ(opener.waitForArgs(), uri + "\n");
    EXPECT_FALSE(fs::exists(marker));
}

TEST(DesktopHostBridge, RefusesWhatIsNotAnAddressAndSurvivesAMissingOpener) {
    LogCapture log;
    DesktopHostBridge missing("id", "1", "/nonexistent/opener");
    EXPECT_FALSE(missing.openUri("https://example.org"));
    EXPECT_TRUE(log.sink->contains("openUri: cannot start /nonexistent/opener: No such file or directory"))
        << (log.sink->lines.empty() ? "" : log.sink->lines.back().text);

    FakeOpener opener;
    DesktopHostBridge bridge("id", "1", opener.program);
    EXPECT_FALSE(bridge.openUri(""));
    EXPECT_FALSE(bridge.openUri("--help")) << "would be read as an option";
    EXPECT_FALSE(bridge.openUri(std::string("a\0b", 3)));
    EXPECT_FALSE(fs::exists(opener.out));
}

} // namespace
} // namespace yomineko
