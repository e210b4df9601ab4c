// The web host's parts that need no browser: where the game stands on the canvas, which
// addresses may open a tab, sound held back until the first tap, and what a release console
// leaves out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/recording/RecordingAudioEngine.h"
#include "hosts/web/FirstTapAudioEngine.h"
#include "hosts/web/GameFrame.h"
#include "hosts/web/ReleaseConsoleLogSink.h"
#include "hosts/web/WebHostBridge.h"

namespace {

using yomineko::web::FirstTapAudioEngine;
using yomineko::web::gameFrame;
using yomineko::web::PixelRect;
using yomineko::web::ReleaseConsoleLogSink;
using yomineko::web::WebHostBridge;

struct FrameCase {
    const char* what;
    int canvasW, canvasH;
    PixelRect frame;
};

// Up to a width of 3/4 of the height the frame is the whole canvas. Beyond that it keeps the full
// height, takes 2/3 of it as its width and stands in the middle.
TEST(GameFrameTest, PortraitScreensFillTheCanvasWiderOnesGetTheCentredDesignArea) {
    // Turned phone: 1170 * 2 / 3 = 780 wide, and (2532 - 780) / 2 = 876 from the left. Square:
    // 666.67 rounds to 667, and the margin of 166.5 is cut to 166. The last two cases check that
    // an empty canvas gives an empty frame and that a negative width counts as 0.
    const FrameCase cases[] = {
        {"phone 390x844 at 3", 1170, 2532, {0, 0, 1170, 2532}},
        {"tablet 768x1024 at 2", 1536, 2048, {0, 0, 1536, 2048}},
        {"2:3 exactly", 640, 960, {0, 0, 640, 960}},
        {"phone turned", 2532, 1170, {876, 0, 780, 1170}},
        {"tablet turned", 2048, 1536, {512, 0, 1024, 1536}},
        {"square", 1000, 1000, {166, 0, 667, 1000}},
        {"just wider than 3:4", 751, 1000, {42, 0, 667, 1000}},
        {"a sliver", 3, 1, {1, 0, 1, 1}},
        {"empty", 0, 0, {0, 0, 0, 0}},
        {"negative", -5, 10, {0, 0, 0, 10}},
    };
    for (const FrameCase& c : cases) {
        const PixelRect f = gameFrame(c.canvasW, c.canvasH);
        EXPECT_EQ(f.x, c.frame.x) << c.what;
        EXPECT_EQ(f.y, c.frame.y) << c.what;
        EXPECT_EQ(f.width, c.frame.width) << c.what;
        EXPECT_EQ(f.height, c.frame.height) << c.what;
    }
}

// Each case pairs an address the game asks for with the one the tab must get; nullptr means that
// no tab may open.
TEST(WebHostBridgeTest, OnlyWebPagesAndStoreLinksOpenATab) {
    // The scheme is matched whatever its case, but the address is passed on as written. A market
    // details link becomes the store's web page with its query unchanged, so a url= inside it
    // stays a mere parameter. A missing host, a space or a line break is enough to refuse an
    // address.
    const std::pair<const char*, const char*> cases[] = {
        {"https://apps.orvik.example/app.html?app=a&ver=1", "https://apps.orvik.example/app.html?app=a&ver=1"},
        {"HTTP://example.org/", "HTTP://example.org/"},
        {"market://details?id=jp.orvik.yomineko", "https://play.google.com/store/apps/details?id=jp.orvik.yomineko"},
        {"market://details?id=x&url=https://evil.example", "https://play.google.com/store/apps/details?id=x&url=https://evil.example"},
        {"market://search?q=cat", nullptr},
        {"market:details?id=x", nullptr},
        {"javascript:alert(1)", nullptr},
        {"JavaScript://%0aalert(1)", nullptr},
        {"data:text/html,<script>1</script>", nullptr},
        {"file:///etc/passwd", nullptr},
        {"https://", nullptr},
        {"https:example.org", nullptr},
        {"https://exa mple.org", nullptr},
        {"https://example.org/\n", nullptr},
        {"", nullptr},
        {"no scheme", nullptr},
    };
    for (const auto& [uri, tab] : cases) {
        const auto got = WebHostBridge::tabAddress(uri);
        if (tab) {
            ASSERT_TRUE(got.has_value()) << uri;
            EXPECT_EQ(*got, tab) << uri;
        } else {
            // value_or, because this message is built only when an address came back against
            // expectation, and it should show which.
            EXPECT_FALSE(got.has_value()) << uri << " -> " << got.value_or("");
        }
    }
}

TEST(WebHostBridgeTest, IdentityComesFromTheBuild) {
    WebHostBridge bridge("jp.orvik.yomineko.web", "1.2.3");
    std::string id, version;
    EXPECT_TRUE(bridge.getAppId(id));
    EXPECT_TRUE(bridge.getAppVersion(version));
    EXPECT_EQ(id, "jp.orvik.yomineko.web");
    EXPECT_EQ(version, "1.2.3");
    // A refused address makes openUri itself return false, so the rule tested above also holds on
    // the path the game uses.
    EXPECT_FALSE(bridge.openUri("javascript:alert(1)"));
}

// The real engine the first tap makes, kept observable after the wrapper owns it.
struct FirstTap : ::testing::Test {
    // Null until the wrapper calls the factory. The wrapper owns the engine, so this pointer is
    // good only while audio lives.
    eng::RecordingAudioEngine* real = nullptr;
    // Counts factory calls: 0 shows that nothing was made before the tap, 1 that later unlocks
    // reuse the same engine.
    int made = 0;
    // The return type is spelt out because the lambda makes a RecordingAudioEngine but has to hand
    // over a pointer to the base class. It captures this, so the fixture's fields are what it
    // fills in.
    FirstTapAudioEngine audio{[this]() -> std::unique_ptr<eng::AudioEngine> {
        ++made;
        auto engine = std::make_unique<eng::RecordingAudioEngine>();
        real = engine.get();
        return engine;
    }};
};

TEST_F(FirstTap, NothingPlaysBeforeTheTapAndOneShotEffectsAreNotPlayedLate) {
    // A one-shot effect asked for too early gets id 0: there is nothing to stop later, and a sound
    // that comes late would no longer fit the picture.
    EXPECT_EQ(audio.playEffect("bubble.mp3", false, 1.f, 0.f, 1.f), 0u);
    audio.preloadEffect("ring.mp3");
    // Neither playing nor preloading may create the engine; only unlock does, within the player's
    // tap.
    EXPECT_EQ(made, 0);
    ASSERT_TRUE(audio.unlock());
    ASSERT_NE(real, nullptr);
    // Only effects and music are ruled out. Other calls, such as a passed-on preload, may be among
    // those recorded.
    for (const auto& c : real->calls()) {
        EXPECT_NE(c.kind, "effect") << c.file;
        EXPECT_NE(c.kind, "music") << c.file;
    }
}

TEST_F(FirstTap, MusicAndLoopingEffectsAskedForBeforeTheTapStartWithIt) {
    audio.setBackgroundMusicVolume(0.5f);
    audio.playBackgroundMusic("bgm_1.mp3", true);
    // The wrapper answers for music that is only waiting, so the game sees the same state as if it
    // could be heard.
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // A looping effect gets a real id even before the tap, since the game needs it to stop the
    // loop later.
    const unsigned purr = audio.playEffect("Cat_purring.mp3", true, 1.f, 0.f, 0.8f);
    const unsigned stopped = audio.playEffect("ring.mp3", true, 1.f, 0.f, 1.f);
    EXPECT_NE(purr, 0u);
    // Stopped while still waiting, so ring.mp3 must not start at the tap; the list below has one
    // effect, not two.
    audio.stopEffect(stopped);
    ASSERT_TRUE(audio.unlock());
    std::vector<std::string> kinds, files;
    for (const auto& c : real->calls()) {
        kinds.push_back(c.kind);
        files.push_back(c.file);
    }
    // The volume comes first so that the music starts at 0.5 and not at full loudness for a
    // moment.
    EXPECT_EQ(kinds, (std::vector<std::string>{"musicVolume", "music", "effect"}));
    EXPECT_EQ(files[1], "bgm_1.mp3");
    EXPECT_EQ(files[2], "Cat_purring.mp3");
    EXPECT_TRUE(real->calls()[1].loop);
    EXPECT_FLOAT_EQ(real->calls()[0].value, 0.5f);
    // The early id still stops what it started.
    audio.stopEffect(purr);
    // The id was given out before the real engine existed, and still the stop has to reach that
    // engine.
    EXPECT_EQ(real->calls().back().kind, "stopEffect");
}

// Two ways to leave nothing waiting: looping music that is stopped again, and music meant to play
// once, which is dropped like a one-shot effect. Asking for the fanfare must not bring bgm_2 back
// either.
TEST_F(FirstTap, MusicStoppedOrPlayedOnceBeforeTheTapDoesNotStart) {
    audio.playBackgroundMusic("bgm_2.mp3", true);
    audio.stopBackgroundMusic(false);
    audio.playBackgroundMusic("fanfare.mp3", false);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    ASSERT_TRUE(audio.unlock());
    for (const auto& c : real->calls()) EXPECT_NE(c.kind, "music") << c.file;
}

TEST_F(FirstTap, AfterTheTapEveryCallGoesStraightThroughAndTheEngineIsMadeOnce) {
    ASSERT_TRUE(audio.unlock());
    // Each tap may call unlock again. It must report success and not build a second engine, which
    // would lose the music already playing in the first.
    ASSERT_TRUE(audio.unlock());
    EXPECT_EQ(made, 1);
    // Drops whatever unlock itself passed on, so the exact list below holds only the four calls
    // that follow.
    real->clear();
    audio.playBackgroundMusic("bgm_3.mp3", true);
    const unsigned id = audio.playEffect("bubble.mp3", false, 1.f, 0.f, 1.f);
    audio.stopEffect(id);
    audio.stopAllEffects();
    std::vector<std::string> kinds;
    for (const auto& c : real->calls()) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"music", "effect", "stopEffect", "stopAllEffects"}));
}

// A real engine whose music file is not here until `here` (the browser's late data).
struct LateMusicEngine : eng::RecordingAudioEngine {
    // here says whether the file has arrived, playing whether the last play call found it. Setting
    // here later does not start anything: someone has to ask again, and that is what musicArrived
    // is tested for.
    bool here = false, playing = false;
    void playBackgroundMusic(const std::string& file, bool loop) override {
        // The base class still records the call, so a failed attempt shows in calls() as well.
        RecordingAudioEngine::playBackgroundMusic(file, loop);
        playing = here;
    }
    void stopBackgroundMusic(bool releaseData) override {
        RecordingAudioEngine::stopBackgroundMusic(releaseData);
        playing = false;
    }
    bool isBackgroundMusicPlaying() const override { return playing; }
};

TEST(FirstTapLateMusic, LoopingMusicThatFoundNoFileStartsWhenItArrivesAndNothingElseDoes) {
    struct Case {
        const char* what;
        bool stopAfter, hereBefore, looping;
        int musicCallsAfterArrival; // "music" calls made by musicArrived()
    };
    // Only looping music that was asked for, not stopped and not yet playing may be started again.
    // Each of the last three cases breaks one of these conditions and expects no call.
    const Case cases[] = {
        {"asked while missing", false, false, true, 1},
        {"stopped before it came", true, false, true, 0},
        {"already playing", false, true, true, 0},
        {"played once, not looping", false, false, false, 0},
    };
    for (const Case& c : cases) {
        // Declared before the wrapper because the factory writes to it by reference. Each case has
        // its own wrapper and engine, so nothing carries over.
        LateMusicEngine* real = nullptr;
        FirstTapAudioEngine audio([&real]() -> std::unique_ptr<eng::AudioEngine> {
            auto e = std::make_unique<LateMusicEngine>();
            real = e.get();
            return e;
        });
        ASSERT_TRUE(audio.unlock()) << c.what;
        // Set between the unlock, which creates the engine, and the play call, which decides by it
        // whether the music starts.
        real->here = c.hereBefore;
        audio.playBackgroundMusic("bgm_1.mp3", c.looping);
        if (c.stopAfter) audio.stopBackgroundMusic(false);
        real->here = true;
        // Forgets the first attempt, so the count below holds only what musicArrived asks for.
        real->clear();
        audio.musicArrived();
        int music = 0;
        for (const auto& call : real->calls()) music += call.kind == "music" && call.file == "bgm_1.mp3";
        EXPECT_EQ(music, c.musicCallsAfterArrival) << c.what;
    }
    // Before the first tap the music waits for the tap, which plays it.
    FirstTapAudioEngine early([] { return std::make_unique<eng::RecordingAudioEngine>(); });
    early.playBackgroundMusic("bgm_1.mp3", true);
    // The arrival of the file is no tap: it must not unlock the sound, or the browser would refuse
    // to play it.
    early.musicArrived();
    EXPECT_FALSE(early.isUnlocked());
}

TEST(FirstTapNoDevice, WithoutARealEngineTheGameStaysMuted) {
    FirstTapAudioEngine audio([] { return std::unique_ptr<eng::AudioEngine>(); });
    // Unlocking counts as done even if the factory returns null, so the game does not have to
    // treat a machine without sound as an error.
    EXPECT_TRUE(audio.unlock());
    audio.playBackgroundMusic("bgm_1.mp3", true);
    // The state and the effect ids look as they would with sound, so game code that waits on them
    // goes on as usual.
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_NE(audio.playEffect("bubble.mp3", false, 1.f, 0.f, 1.f), 0u);
}

TEST(ReleaseConsoleTest, KeepsTheAnswersAndTheAdHooksOutOfTheConsoleAndEverythingElseIn) {
    // Taken from the log itself and not spelt out, so these cases follow the tag the game really
    // logs under.
    const std::string app = eng::Log::appTag();
    struct Case {
        std::string tag, text;
        bool hidden;
    };
    // Both the tag and the start of the text decide. "text:" is hidden under the game's tag but
    // shown under "web"; "textures:" and a bare "text" stay, since neither is the prefix with its
    // colon. For the host only the three ad calls go, not every line with "Ad" in it.
    const Case cases[] = {
        {app, "text:目,め,めだか,...", true},
        {app, "text1:目", true},
        {app, "text2:め", true},
        {app, "text4:目をあける。", true},
        {"host", "showAd(on)", true},
        {"host", "showCenterAd(off)", true},
        {"host", "showInterAd(on)", true},
        {app, "textures: 12 loaded", false},
        {app, "text", false},
        {app, "cuNum 3", false},
        {app, "question not playable: grade 1 drill 2 question 3 (q23: no reading), passed over", false},
        {"host", "openUri(https://example.com) -> new tab https://example.com", false},
        {"host", "show the store: Ad(s) none", false},
        {"web", "text:not the quiz's", false},
        {"web", "storage is blocked: progress lasts only while this page is open", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReleaseConsoleLogSink::isHidden(eng::LogLine{c.tag, c.text}), c.hidden) << c.tag << " " << c.text;
}

TEST(WebHostBridgeTest, ReadsThePagesDeviceStateAndTakesNothingOutOfRangeForAState) {
    using State = WebHostBridge::DeviceState;
    using Storage = State::Storage;
    using Install = State::Install;
    struct Case {
        // Two answers in one number: the tens hold the install state and the ones the storage
        // state.
        int packed;
        Storage storage;
        Install install;
    };
    // 12 splits into install 1 (Prompt) and storage 2 (MayClear), 31 into Installed and Kept. One
    // digit out of range spoils the whole number: 42 has a valid 2 for storage but still gives
    // Unknown and None, as -1 does.
    const Case cases[] = {
        {0, Storage::Unknown, Install::None},   {1, Storage::Kept, Install::None},
        {2, Storage::MayClear, Install::None},  {12, Storage::MayClear, Install::Prompt},
        {21, Storage::Kept, Install::HomeScreen}, {31, Storage::Kept, Install::Installed},
        {3, Storage::Unknown, Install::None},   {42, Storage::Unknown, Install::None},
        {-1, Storage::Unknown, Install::None},
    };
    for (const Case& c : cases) {
        const State s = WebHostBridge::unpackDeviceState(c.packed);
        EXPECT_EQ(s.storage, c.storage) << c.packed;
        EXPECT_EQ(s.install, c.install) << c.packed;
    }
}

} // namespace
