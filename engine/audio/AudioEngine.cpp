/*
 * A function-local static owns the current engine, built muted on first use; install destroys the
 * previous one, so references from getInstance end there.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/null/MutedAudioEngine.h"

namespace eng {

namespace {
std::unique_ptr<AudioEngine>& slot() {
    static std::unique_ptr<AudioEngine> engine = std::make_unique<MutedAudioEngine>();
    return engine;
}
} // namespace

AudioEngine& AudioEngine::getInstance() { return *slot(); }

void AudioEngine::install(std::unique_ptr<AudioEngine> engine) {
    slot() = engine ? std::move(engine) : std::make_unique<MutedAudioEngine>();
}

} // namespace eng
