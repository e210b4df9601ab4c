/*
 * Logs audio requests as Call entries on top of the muted engine. Overrides whose base version
 * keeps state run it first, so the getters are already up to date when record() stores the entry
 * and tells the observer. preloadEffect and setEffectsVolume are not overridden and leave no
 * entry.
 */
#include "engine/audio/recording/RecordingAudioEngine.h"

namespace eng {

void RecordingAudioEngine::record(Call c) {
    calls_.push_back(std::move(c));
    // The observer gets a reference into calls_, which the next recorded call or clear() can
    // invalidate, so it must copy what it keeps.
    if (observer_) observer_(calls_.back());
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    MutedAudioEngine::playBackgroundMusic(file, loop);
    Call c;
    c.kind = "music";
    c.file = file;
    c.loop = loop;
    record(std::move(c));
}

void RecordingAudioEngine::stopBackgroundMusic(bool releaseData) {
    MutedAudioEngine::stopBackgroundMusic(releaseData);
    Call c;
    c.kind = "stopMusic";
    c.value = releaseData ? 1.f : 0.f;
    record(std::move(c));
}

void RecordingAudioEngine::setBackgroundMusicVolume(float v) {
    MutedAudioEngine::setBackgroundMusicVolume(v);
    Call c;
    c.kind = "musicVolume";
    c.value = v;
    record(std::move(c));
}

unsigned RecordingAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    unsigned id = MutedAudioEngine::playEffect(file, loop, pitch, pan, gain);
    Call c;
    c.kind = "effect";
    c.file = file;
    c.loop = loop;
    c.value = gain;
    c.pitch = pitch;
    c.pan = pan;
    record(std::move(c));
    return id;
}

void RecordingAudioEngine::stopEffect(unsigned id) {
    Call c;
    c.kind = "stopEffect";
    c.value = static_cast<float>(id);
    record(std::move(c));
}

void RecordingAudioEngine::stopAllEffects() {
    Call c;
    c.kind = "stopAllEffects";
    record(std::move(c));
}

} // namespace eng
