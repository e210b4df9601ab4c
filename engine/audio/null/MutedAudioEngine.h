/*
 * Stands in for a real engine by answering queries from its own fields: the music calls set the
 * flag and volume that the getters read back, while effect calls at most hand out an id.
 */
#pragma once

#include "engine/audio/AudioEngine.h"

namespace eng {

// Plays nothing but keeps the state the game can ask for (music playing, volume).
class MutedAudioEngine : public AudioEngine {
public:
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    bool isBackgroundMusicPlaying() const override { return playing_; }
    // Stored as given, without clamping to 0..1.
    void setBackgroundMusicVolume(float v) override { musicVolume_ = v; }
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void preloadEffect(const std::string&) override {}
    void setEffectsVolume(float) override {}
private:
    bool playing_ = false;
    float musicVolume_ = 1.f;
    unsigned nextId_ = 1;
};

} // namespace eng
