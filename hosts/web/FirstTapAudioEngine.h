#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"

namespace yomineko::web {

// Browsers start sound only after a gesture. Until unlock() this engine plays nothing and
// keeps what is meant to last: the background music asked for, looping effects and the
// volumes. unlock() (called from the first tap's own event handler) makes the real engine and
// starts what was asked for from its beginning; one-shot effects asked for before it are
// dropped, never played late. Afterwards every call goes straight through.
class FirstTapAudioEngine : public eng::AudioEngine {
public:
    using Factory = std::function<std::unique_ptr<eng::AudioEngine>()>;
    explicit FirstTapAudioEngine(Factory makeRealEngine);
    ~FirstTapAudioEngine() override;

    // Idempotent. False when the real engine could not be made (then it stays silent).
    bool unlock();
    bool isUnlocked() const { return unlocked_; }
    // The music files came after the game started (the page brings them behind the title):
    // looping music asked for and not playing, for want of its file, starts now.
    void musicArrived();

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override;
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    void setEffectsVolume(float volume) override;

private:
    struct LoopingEffect {
        std::string file;
        float pitch, pan, gain;
    };
    Factory factory_;
    std::unique_ptr<eng::AudioEngine> real_;
    bool unlocked_ = false;
    // Kept until the unlock; afterwards the music last asked for, for musicArrived().
    std::string music_;
    bool musicLoop_ = false, musicPlaying_ = false;
    float musicVolume_ = 1.f, effectsVolume_ = 1.f;
    bool effectsVolumeSet_ = false;
    std::map<unsigned, LoopingEffect> looping_;
    // Looping effects asked for before the unlock get ids of their own (this bit set),
    // mapped to the real engine's ids once they play; later effects use the real ids.
    static constexpr unsigned kEarlyId = 0x80000000u;
    std::map<unsigned, unsigned> ids_;
    unsigned nextId_ = 1;
};

} // namespace yomineko::web
