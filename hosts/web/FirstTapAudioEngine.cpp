/*
 * Stands in as the audio engine until the first gesture, then hands over to one made by the
 * factory. While real_ is null, calls at most update the remembered state; unlock() fills real_
 * and replays that state into it, and later calls are forwarded. Music requests are still recorded
 * after that, which lets musicArrived() start a loop whose file was late.
 */
#include "hosts/web/FirstTapAudioEngine.h"

#include "engine/audio/null/MutedAudioEngine.h"
#include "engine/base/Log.h"

namespace yomineko::web {

FirstTapAudioEngine::FirstTapAudioEngine(Factory makeRealEngine) : factory_(std::move(makeRealEngine)) {}

FirstTapAudioEngine::~FirstTapAudioEngine() = default;

bool FirstTapAudioEngine::unlock() {
    if (unlocked_) return real_ != nullptr;
    unlocked_ = true;
    real_ = factory_ ? factory_() : nullptr;
    if (!real_) {
        eng::logTagged("web", "no sound in this browser; playing muted");
        // From here on real_ is set even without sound, so the other methods need only that one
        // check.
        real_ = std::make_unique<eng::MutedAudioEngine>();
    }
    // Volumes go in before playback, so nothing starts at the wrong level; an effects volume
    // nobody set is not sent.
    real_->setBackgroundMusicVolume(musicVolume_);
    if (effectsVolumeSet_) real_->setEffectsVolume(effectsVolume_);
    if (musicPlaying_ && !music_.empty()) real_->playBackgroundMusic(music_, musicLoop_);
    for (const auto& [id, effect] : looping_)
        ids_[id] = real_->playEffect(effect.file, true, effect.pitch, effect.pan, effect.gain);
    looping_.clear();
    return true;
}

void FirstTapAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    music_ = file;
    musicLoop_ = loop;
    // Music that would have ended before the first tap (or before its file came) is not
    // started late.
    musicPlaying_ = loop;
    if (real_) real_->playBackgroundMusic(file, loop);
}

void FirstTapAudioEngine::stopBackgroundMusic(bool releaseData) {
    musicPlaying_ = false;
    if (real_) real_->stopBackgroundMusic(releaseData);
}

void FirstTapAudioEngine::musicArrived() {
    if (real_ && musicPlaying_ && !music_.empty() && !real_->isBackgroundMusicPlaying())
        real_->playBackgroundMusic(music_, musicLoop_);
}

bool FirstTapAudioEngine::isBackgroundMusicPlaying() const {
    // Before the unlock this reports what was asked for, so a silent loop counts as playing.
    return real_ ? real_->isBackgroundMusicPlaying() : musicPlaying_;
}

void FirstTapAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = volume;
    if (real_) real_->setBackgroundMusicVolume(volume);
}

float FirstTapAudioEngine::getBackgroundMusicVolume() const {
    return real_ ? real_->getBackgroundMusicVolume() : musicVolume_;
}

unsigned FirstTapAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (real_) return real_->playEffect(file, loop, pitch, pan, gain);
    if (!loop) return 0;
    // The first early loop gets 0x80000001, the next 0x80000002; stopEffect() tells them from real
    // ids by the top bit.
    const unsigned id = kEarlyId | nextId_++;
    looping_[id] = LoopingEffect{file, pitch, pan, gain};
    return id;
}

void FirstTapAudioEngine::stopEffect(unsigned id) {
    if (!(id & kEarlyId)) {
        if (real_) real_->stopEffect(id);
        return;
    }
    // Before the unlock the loop is still in looping_ and must go, or unlock() would start it;
    // afterwards it is found through ids_.
    looping_.erase(id);
    auto it = ids_.find(id);
    if (it == ids_.end()) return;
    if (real_ && it->second != 0) real_->stopEffect(it->second);
    ids_.erase(it);
}

void FirstTapAudioEngine::stopAllEffects() {
    looping_.clear();
    ids_.clear();
    if (real_) real_->stopAllEffects();
}

void FirstTapAudioEngine::preloadEffect(const std::string& file) {
    // Decoding waits for the real engine; it decodes on first play.
    if (real_) real_->preloadEffect(file);
}

void FirstTapAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    effectsVolumeSet_ = true;
    if (real_) real_->setEffectsVolume(volume);
}

} // namespace yomineko::web
