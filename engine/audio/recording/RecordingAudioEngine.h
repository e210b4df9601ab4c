#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/null/MutedAudioEngine.h"

namespace eng {

// Keeps every call, in order, for tests and the QA driver; plays nothing.
class RecordingAudioEngine : public MutedAudioEngine {
public:
    struct Call {
        std::string kind;   // "music", "stopMusic", "musicVolume", "effect", "stopEffect", "stopAllEffects"
        std::string file;   // music or effect name, else empty
        bool loop = false;
        float value = 0.f;  // volume for "musicVolume", gain for "effect", the id for "stopEffect",
                            // 1 when "stopMusic" releases the data
        float pitch = 1.f, pan = 0.f;
    };

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void setBackgroundMusicVolume(float v) override;
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // Called for every call as it is recorded.
    void setObserver(std::function<void(const Call&)> observer) { observer_ = std::move(observer); }

private:
    void record(Call c);
    std::vector<Call> calls_;
    std::function<void(const Call&)> observer_;
};

} // namespace eng
