#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"

namespace eng {

// SDL_mixer: MP3, OGG and WAV. create() opens the audio device and returns null (logged)
// when there is none, so the host can fall back to muted.
class SdlAudioEngine : public AudioEngine {
public:
    static std::unique_ptr<SdlAudioEngine> create();
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float v) override;
    float getBackgroundMusicVolume() const override;
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    void setEffectsVolume(float v) override;

private:
    SdlAudioEngine();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
