/*
 * Checks three audio engines behind one interface: a muted one that only keeps state, a recording
 * one that lists its calls, and one that plays through SDL. The first test covers the process-wide
 * slot that holds the installed engine; the others build their engine directly. The SDL tests run
 * on SDL's dummy driver and find their sounds through the shared FileUtils, so their fixture sets
 * both up before an engine is created. The sound itself is a small WAV built in memory.
 */
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "TestSupport.h"
#include "engine/audio/null/MutedAudioEngine.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/platform/FileUtils.h"

namespace {

using yktest::LogCapture;
using yktest::TempDir;

// A mono 16-bit WAV of a short tone.
std::string toneWav(int frames) {
    // Appends the low byte first, as WAV requires, whatever the byte order of the machine: 22050
    // is 0x5622 and becomes 22 56 00 00.
    auto le = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    std::string pcm;
    // The value goes through int16_t before uint16_t because converting a negative double straight
    // to an unsigned type is undefined. This way -1 becomes 0xFFFF, its two's complement form.
    for (int i = 0; i < frames; ++i) le(pcm, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1))), 2);
    std::string w = "RIFF";
    // The RIFF size leaves out the first eight bytes, so it is 36 header bytes plus the samples:
    // 4000 frames make 8000 bytes and a size of 8036.
    le(w, 36 + pcm.size(), 4);
    w += "WAVEfmt ";
    le(w, 16, 4);
    le(w, 1, 2);     // PCM
    le(w, 1, 2);     // mono
    le(w, 22050, 4); // rate
    le(w, 44100, 4); // bytes a second
    // Bytes per frame, one channel of two bytes, followed by the bits per sample. Both must agree
    // with the rate fields above: 22050 * 2 = 44100.
    le(w, 2, 2);
    le(w, 16, 2);
    w += "data";
    le(w, pcm.size(), 4);
    return w + pcm;
}

TEST(AudioEngineSeam, MutedUntilInstalledAndAfterNull) {
    // The installed engine outlives a single test, so start from the empty state whatever ran
    // before.
    eng::AudioEngine::install(nullptr);
    EXPECT_NE(dynamic_cast<eng::MutedAudioEngine*>(&eng::AudioEngine::getInstance()), nullptr);
    auto recording = std::make_unique<eng::RecordingAudioEngine>();
    // Ownership moves into install, so the address is noted first. Afterwards it is only compared,
    // not dereferenced.
    auto* raw = recording.get();
    eng::AudioEngine::install(std::move(recording));
    EXPECT_EQ(&eng::AudioEngine::getInstance(), raw);
    eng::AudioEngine::install(nullptr);
    EXPECT_NE(&eng::AudioEngine::getInstance(), raw);
}

TEST(MutedAudio, KeepsTheStateTheGameAsksFor) {
    eng::MutedAudioEngine a;
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.playBackgroundMusic("bgm.mp3", true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.stopBackgroundMusic(false);
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.setBackgroundMusicVolume(0.25f);
    EXPECT_EQ(a.getBackgroundMusicVolume(), 0.25f);
    // Zero is kept for "nothing was played", so a real id must differ from it, and two plays of
    // the same file must still get separate ids.
    unsigned first = a.playEffect("a.mp3", false, 1.f, 0.f, 1.f);
    unsigned second = a.playEffect("a.mp3", false, 1.f, 0.f, 1.f);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
}

TEST(RecordingAudio, KeepsEveryCallInOrderAndTellsTheObserver) {
    eng::RecordingAudioEngine a;
    std::vector<std::string> observed;
    a.setObserver([&](const eng::RecordingAudioEngine::Call& c) { observed.push_back(c.kind + ":" + c.file); });
    a.playBackgroundMusic("bgm_main.mp3", true);
    a.setBackgroundMusicVolume(0.5f);
    unsigned id = a.playEffect("pop.mp3", false, 1.f, 0.f, 1.f);
    // Pitch, pan and gain all differ here, so two swapped arguments would show up in the checks of
    // c[3].
    a.playEffect("loop.mp3", true, 1.5f, -0.5f, 0.25f);
    a.stopEffect(id);
    a.stopAllEffects();
    a.stopBackgroundMusic(true);

    const auto& c = a.calls();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].kind, "music");
    EXPECT_EQ(c[0].file, "bgm_main.mp3");
    EXPECT_TRUE(c[0].loop);
    EXPECT_EQ(c[1].kind, "musicVolume");
    EXPECT_EQ(c[1].value, 0.5f);
    EXPECT_EQ(c[2].kind, "effect");
    EXPECT_FALSE(c[2].loop);
    // For an effect, value holds the gain, the last argument of playEffect; for musicVolume it
    // holds the volume.
    EXPECT_EQ(c[2].value, 1.f);
    EXPECT_EQ(c[3].pitch, 1.5f);
    EXPECT_EQ(c[3].pan, -0.5f);
    EXPECT_EQ(c[3].value, 0.25f);
    EXPECT_TRUE(c[3].loop);
    EXPECT_EQ(c[4].kind, "stopEffect");
    EXPECT_EQ(c[5].kind, "stopAllEffects");
    EXPECT_EQ(c[6].kind, "stopMusic");
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(observed.size(), 7u);
    EXPECT_EQ(observed[0], "music:bgm_main.mp3");
    a.clear();
    EXPECT_TRUE(a.calls().empty());
}

class SdlAudioTest : public ::testing::Test {
protected:
    // SDL reads the driver name from the environment when audio is opened, so it has to be set
    // before a test calls create.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        files.setResourceRoot(dir.path());
        files.setSearchPaths({"sound"});
        dir.write("sound/tone.wav", toneWav(4000));
        dir.write("sound/broken.wav", "RIFF not really");
    }
    // FileUtils is shared by the whole program, so the root and paths must not go on pointing into
    // this test's folder.
    void TearDown() override {
        files.setResourceRoot("");
        files.setSearchPaths({});
    }
    TempDir dir;
    eng::FileUtils& files = eng::FileUtils::getInstance();
};

TEST_F(SdlAudioTest, PlaysEffectsAndMusicOnTheDummyDevice) {
    auto audio = eng::SdlAudioEngine::create();
    ASSERT_NE(audio, nullptr);
    unsigned id = audio->playEffect("tone.wav", false, 1.f, 0.f, 1.f);
    EXPECT_NE(id, 0u);
    unsigned pitched = audio->playEffect("tone.wav", true, 1.7f, 0.8f, 0.5f);
    EXPECT_NE(pitched, 0u);
    EXPECT_NE(pitched, id);
    audio->stopEffect(pitched);
    audio->stopEffect(12345); // unknown ids are ignored
    audio->setEffectsVolume(0.3f);
    audio->stopAllEffects();

    audio->setBackgroundMusicVolume(0.4f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.4f);
    audio->playBackgroundMusic("tone.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("tone.wav", true); // kept data plays again
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(SdlAudioTest, MissingOrDamagedSoundsAreLoggedOnceAndPlayNothing) {
    auto audio = eng::SdlAudioEngine::create();
    ASSERT_NE(audio, nullptr);
    // Capturing starts after create, so lines logged while the device opens are not counted.
    LogCapture log;
    // Three rounds, yet one line for each name is expected below: the engine has to remember a
    // failed sound instead of reporting it at each play.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio->playEffect("missing.wav", false, 1.f, 0.f, 1.f), 0u);
        EXPECT_EQ(audio->playEffect("broken.wav", false, 1.f, 0.f, 1.f), 0u);
        audio->playBackgroundMusic("missing.mp3", true);
    }
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(log.count("missing.wav"), 1);
    EXPECT_EQ(log.count("broken.wav"), 1);
    EXPECT_EQ(log.count("missing.mp3"), 1);
}

TEST_F(SdlAudioTest, NoDeviceGivesNullAndOneLine) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    // The driver name is put back right after this call, before the checks, so that later tests
    // get the dummy device again.
    auto audio = eng::SdlAudioEngine::create();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(audio, nullptr);
    EXPECT_EQ(log.size(), 1u);
}

} // namespace
