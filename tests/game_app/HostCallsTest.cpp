/*
 * Checks that the static launcher calls reach the installed host bridge with the right names and
 * arguments, and that they log what they should. A recording bridge answers with preset texts, can
 * act as a host lacking a method, and keeps the calls in order for comparison. The last test runs
 * with no host installed.
 */
#include "game/common/NativeLauncher.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "game/common/HostBridge.h"
#include "game/common/recording/RecordingHostBridge.h"

namespace {

using yktest::LogCapture;
using yomineko::HostBridge;
using yomineko::NativeLauncher;
using Call = yomineko::RecordingHostBridge::Call;

class HostCallsTest : public ::testing::Test {
protected:
    void SetUp() override { HostBridge::install(&bridge); }
    // The bridge is a member of the fixture and is installed by address, so it must be uninstalled
    // before the fixture is destroyed.
    void TearDown() override { HostBridge::install(nullptr); }
    yomineko::RecordingHostBridge bridge;
};

TEST_F(HostCallsTest, TextCallsReturnTheHostsTextsAndLogThem) {
    bridge.setAppId("jp.example.kanji");
    bridge.setAppVersion("2.3.\xE3\x81\x82");
    LogCapture log;
    EXPECT_EQ(NativeLauncher::appId(), "jp.example.kanji");
    EXPECT_EQ(NativeLauncher::version(), "2.3.\xE3\x81\x82");
    std::vector<std::string> lines;
    for (const auto& l : log.sink().lines) lines.push_back(l.text);
    // The version call logs a start line before its result; the id call logs only its result.
    EXPECT_EQ(lines, (std::vector<std::string>{"NativeLauncher::jp.example.kanji", "NativeLauncher::start",
                                               "NativeLauncher::2.3.\xE3\x81\x82"}));
    EXPECT_EQ(bridge.calls(), (std::vector<Call>{{"getAppId", {}}, {"getAppVersion", {}}}));
}

TEST_F(HostCallsTest, MissingTextMethodsGiveEmptyTextAndALine) {
    bridge.setAppIdMissing(true);
    bridge.setAppVersionMissing(true);
    LogCapture log;
    EXPECT_EQ(NativeLauncher::appId(), "");
    EXPECT_EQ(NativeLauncher::version(), "");
    EXPECT_EQ(log.exactly("NativeLauncher::start"), 1);
    EXPECT_EQ(log.count("getAppId"), 1);
    EXPECT_EQ(log.count("getAppVersion"), 1);
    // With no text from the host the result line is left out altogether, not logged with an empty
    // ending. The start line above still appears.
    EXPECT_EQ(log.exactly("NativeLauncher::"), 0);
}

TEST_F(HostCallsTest, AdvertisementCallsPassTheirFlagInOrder) {
    std::vector<std::string> observed;
    // The observer holds a reference to a local, so no call may reach the bridge once this body
    // has ended; TearDown uninstalls it.
    bridge.setObserver([&](const Call& c) { observed.push_back(c.name); });
    NativeLauncher::showInterAd(true);
    NativeLauncher::showAd(false);
    NativeLauncher::showAd(true);
    NativeLauncher::showCenterAd(true);
    NativeLauncher::openUri("market://details?id=x");
    // Flags are recorded as the words "true" and "false", and repeated calls are kept apart, not
    // merged.
    EXPECT_EQ(bridge.calls(), (std::vector<Call>{{"showInterAd", {"true"}},
                                                 {"showAd", {"false"}},
                                                 {"showAd", {"true"}},
                                                 {"showCenterAd", {"true"}},
                                                 {"openUri", {"market://details?id=x"}}}));
    EXPECT_EQ(observed.size(), 5u);
}

TEST_F(HostCallsTest, HostThatCannotOpenAddressesIsLogged) {
    bridge.setOpenUriMissing(true);
    LogCapture log;
    NativeLauncher::openUri("mailto:x@example.org");
    EXPECT_EQ(log.count("mailto:x@example.org"), 1);
}

TEST(SilentHostBridge, StandsInUntilAHostInstallsOne) {
    // This test has no fixture, so it clears the installed bridge itself.
    HostBridge::install(nullptr);
    LogCapture log;
    EXPECT_EQ(NativeLauncher::appId(), "");
    EXPECT_EQ(NativeLauncher::version(), "");
    NativeLauncher::showAd(true); // nothing happens, nothing breaks
    EXPECT_EQ(log.exactly("NativeLauncher::start"), 1);
}

} // namespace
