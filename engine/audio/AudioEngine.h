#pragma once

#include <memory>
#include <string>

namespace eng {

// Background music (one at a time) and sound effects. Names are resolved through the
// search paths. Volumes and gains 0..1, pitch 1 = natural, pan -1 (left) .. 1 (right).
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // The engine in use (never null: muted until a host installs one).
    static AudioEngine& getInstance();
    // Takes ownership; null puts back the muted engine.
    static void install(std::unique_ptr<AudioEngine> engine);

    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    // releaseData false keeps the decoded music for a later play.
    virtual void stopBackgroundMusic(bool releaseData = false) = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;

    // Returns an id for stopEffect (0 when nothing plays). Effects are decoded once and cached.
    virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                                float gain = 1.f) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    // Decodes the effect ahead of its first play (in the background where the backend can),
    // quietly: a missing or damaged file is reported when played.
    virtual void preloadEffect(const std::string& file) = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

} // namespace eng
