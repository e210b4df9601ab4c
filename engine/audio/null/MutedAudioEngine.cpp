/*
 * Keeps the music flag in step with play and stop, and hands out nonzero effect ids although no
 * sound is made.
 */
#include "engine/audio/null/MutedAudioEngine.h"

namespace eng {

void MutedAudioEngine::playBackgroundMusic(const std::string&, bool) { playing_ = true; }

void MutedAudioEngine::stopBackgroundMusic(bool) { playing_ = false; }

unsigned MutedAudioEngine::playEffect(const std::string&, bool, float, float, float) {
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1; // 0 means "nothing plays"
    return id;
}

} // namespace eng
