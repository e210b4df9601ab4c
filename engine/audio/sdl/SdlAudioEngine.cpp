/*
 * Plays music and effects through SDL_mixer. Effects go from a file name to a full path, then to a
 * decoded chunk in a cache, if need be to a resampled copy, and last to a free mixer channel whose
 * id is handed back to the caller. Music takes a separate route with one loaded piece at a time.
 * Impl owns all chunks and music, and must be gone before the mixer is closed. The maps are used
 * on the calling thread; decoding threads only return a chunk through a future.
 */
#include "engine/audio/sdl/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <system_error>
#include <set>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {

namespace {
// Sizes both the mixer's channel pool and the per-channel vectors in Impl, so a channel number can
// index them directly.
constexpr int kChannels = 32;

// Maps 0..1 to SDL_mixer's 0..128, clamping first: 0.5 gives 64, and 1.7 gives 128.
int toMixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

// Pitch keys are rounded so that near-equal pitches share one resampled copy.
int pitchKey(float pitch) { return static_cast<int>(std::lround(pitch * 100.f)); }
} // namespace

struct SdlAudioEngine::Impl {
    // Music: the one decoded piece (kept after a stop unless its data is released).
    Mix_Music* music = nullptr;
    // Full path of the piece in music, empty when there is none; playBackgroundMusic compares it
    // to decide whether to load again.
    std::string musicPath;
    float musicVolume = 1.f;

    // Effects decoded once, by full path; pitched copies by (path, pitch x 100). Effects
    // loaded ahead decode on threads of their own until played (or the engine goes).
    std::map<std::string, Mix_Chunk*> chunks;
    std::map<std::string, std::future<Mix_Chunk*>> decoding;
    std::map<std::pair<std::string, int>, Mix_Chunk*> pitched;
    // Id of the last effect started on each channel, 0 for none. An effect that ends by itself
    // leaves its id here until the channel is used again.
    std::vector<unsigned> channelIds = std::vector<unsigned>(kChannels, 0);
    std::vector<float> channelGain = std::vector<float>(kChannels, 1.f);
    unsigned nextId = 1;
    float effectsVolume = 1.f;
    std::set<std::string> reported;

    int frequency = 44100;
    Uint16 format = AUDIO_S16SYS;
    int outChannels = 2;

    // Logs a name the first time only, so an effect played over and over does not flood the log.
    void reportOnce(const std::string& name, const char* what) {
        if (reported.insert(name).second) logTagged("engine", "audio: cannot load %s: %s", name.c_str(), what);
    }

    Mix_Chunk* chunkFor(const std::string& file) {
        std::string path = FileUtils::getInstance().fullPathForFilename(file);
        if (path.empty()) return nullptr; // FileUtils logged it
        auto it = chunks.find(path);
        if (it != chunks.end()) return it->second;
        Mix_Chunk* chunk = nullptr;
        auto pending = decoding.find(path);
        if (pending != decoding.end()) {
            // Waits if the thread is still decoding. A future yields its result once, so the entry
            // is erased and the chunk moves to chunks.
            chunk = pending->second.get();
            decoding.erase(pending);
            // SDL keeps its error text per thread, so Mix_GetError here would not tell what went
            // wrong on the decoding thread.
            if (!chunk) reportOnce(file, "cannot decode the sound");
        } else {
            chunk = Mix_LoadWAV(path.c_str());
            if (!chunk) reportOnce(file, Mix_GetError());
        }
        chunks[path] = chunk; // a failed decode is remembered too, and not retried
        return chunk;
    }

    // Starts decoding an effect on a thread of its own: a sound of a few seconds takes
    // milliseconds to decode, too long for the step that builds a scene.
    void decodeAhead(const std::string& file) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        // A build on one thread has no other to decode on: the effect decodes when first played.
        (void)file;
        return;
#else
        FileUtils& files = FileUtils::getInstance();
        // Checked first because fullPathForFilename logs a missing file, and preloading has to
        // stay quiet.
        if (!files.isFileExist(file)) return; // reported when played, if ever
        std::string path = files.fullPathForFilename(file);
        if (chunks.count(path) || decoding.count(path)) return;
        try {
            // The thread works on its own copy of path and touches no map. The future must be
            // kept: one from std::async blocks in its destructor, so dropping it would wait for
            // the decode at once.
            decoding.emplace(path, std::async(std::launch::async, [path] { return Mix_LoadWAV(path.c_str()); }));
        } catch (const std::system_error&) {
            // No thread to be had: decoded when first played.
        }
#endif
    }

    // A copy played faster (pitch > 1) or slower by linear resampling of 16-bit frames.
    Mix_Chunk* pitchedFor(const std::string& file, Mix_Chunk* base, float pitch) {
        std::string path = FileUtils::getInstance().fullPathForFilename(file);
        // The copy is made with the exact pitch of the first request under a key: 1.249 and 1.251
        // both give 125, and the later one reuses the earlier one's copy.
        auto key = std::make_pair(path, pitchKey(pitch));
        auto it = pitched.find(key);
        if (it != pitched.end()) return it->second;
        Mix_Chunk* out = nullptr;
        // The loop reads samples as Sint16, so a device opened in another format gets no pitched
        // copies and effects play at their natural pitch.
        if (format == AUDIO_S16SYS && pitch > 0.05f && pitch < 20.f) {
            const auto* src = reinterpret_cast<const Sint16*>(base->abuf);
            size_t frames = base->alen / (sizeof(Sint16) * outChannels);
            size_t outFrames = static_cast<size_t>(frames / pitch);
            // Also rules out an empty sound, for which frames - 1 below would wrap round to a huge
            // index.
            if (outFrames > 0) {
                auto* buf = static_cast<Sint16*>(SDL_malloc(outFrames * outChannels * sizeof(Sint16)));
                if (buf) {
                    for (size_t i = 0; i < outFrames; ++i) {
                        // Position in the source, between two frames: at pitch 1.5, output frame 3
                        // falls on 4.5, so it mixes frames 4 and 5 half and half. The last source
                        // frame has no successor and is paired with itself.
                        double pos = i * static_cast<double>(pitch);
                        size_t i0 = std::min(static_cast<size_t>(pos), frames - 1);
                        size_t i1 = std::min(i0 + 1, frames - 1);
                        double t = pos - static_cast<double>(i0);
                        for (int c = 0; c < outChannels; ++c) {
                            double v = src[i0 * outChannels + c] * (1.0 - t) + src[i1 * outChannels + c] * t;
                            buf[i * outChannels + c] = static_cast<Sint16>(v);
                        }
                    }
                    out = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(buf),
                                            static_cast<Uint32>(outFrames * outChannels * sizeof(Sint16)));
                    if (!out) SDL_free(buf);
                }
            }
        }
        pitched[key] = out; // null: play at the natural pitch
        return out;
    }

    ~Impl() {
        // Decodes nobody played are still owned by their futures; get waits for each thread, so
        // none is left running when the mixer closes.
        for (auto& [path, pending] : decoding)
            if (Mix_Chunk* chunk = pending.get()) Mix_FreeChunk(chunk);
        // Playback stops before the chunks and music it reads from are freed.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music) Mix_FreeMusic(music);
        for (auto& [path, chunk] : chunks)
            if (chunk) Mix_FreeChunk(chunk);
        for (auto& [key, chunk] : pitched) {
            if (!chunk) continue;
            Uint8* buf = chunk->abuf; // QuickLoad_RAW does not own its buffer
            Mix_FreeChunk(chunk);
            SDL_free(buf);
        }
    }
};

SdlAudioEngine::SdlAudioEngine() = default;

std::unique_ptr<SdlAudioEngine> SdlAudioEngine::create() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logTagged("engine", "audio: no audio device (%s); sound is muted", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // When this fails, the steps before it are undone in reverse order and the caller gets null.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        logTagged("engine", "audio: no audio device (%s); sound is muted", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioEngine> engine(new SdlAudioEngine());
    engine->impl_ = std::make_unique<Impl>();
    // The device may differ from what was asked for; pitchedFor needs the real format and channel
    // count to find its way through the samples.
    Mix_QuerySpec(&engine->impl_->frequency, &engine->impl_->format, &engine->impl_->outChannels);
    Mix_AllocateChannels(kChannels);
    return engine;
}

SdlAudioEngine::~SdlAudioEngine() {
    // Freed first, while the mixer is still open; the calls below then undo those in create, last
    // one first.
    impl_.reset();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    Impl& im = *impl_;
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) return;
    // The same piece is played again from its start without loading. A failed load leaves music
    // null, so unlike an effect it is tried again on the next call.
    if (path != im.musicPath || !im.music) {
        Mix_HaltMusic();
        if (im.music) Mix_FreeMusic(im.music);
        im.music = Mix_LoadMUS(path.c_str());
        im.musicPath = path;
        if (!im.music) {
            im.reportOnce(file, Mix_GetError());
            im.musicPath.clear();
            return;
        }
    }
    Mix_VolumeMusic(toMixVolume(im.musicVolume));
    // SDL_mixer counts plays: -1 for ever, 1 once.
    if (Mix_PlayMusic(im.music, loop ? -1 : 1) != 0) logTagged("engine", "audio: cannot play %s: %s", file.c_str(), Mix_GetError());
}

void SdlAudioEngine::stopBackgroundMusic(bool releaseData) {
    Impl& im = *impl_;
    Mix_HaltMusic();
    if (releaseData && im.music) {
        Mix_FreeMusic(im.music);
        im.music = nullptr;
        im.musicPath.clear();
    }
}

bool SdlAudioEngine::isBackgroundMusicPlaying() const { return Mix_PlayingMusic() != 0; }

void SdlAudioEngine::setBackgroundMusicVolume(float v) {
    // The clamped value is stored, so the getter gives 1 after a call with 1.5, and later pieces
    // start at this volume.
    impl_->musicVolume = std::clamp(v, 0.f, 1.f);
    Mix_VolumeMusic(toMixVolume(impl_->musicVolume));
}

float SdlAudioEngine::getBackgroundMusicVolume() const { return impl_->musicVolume; }

unsigned SdlAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    Impl& im = *impl_;
    Mix_Chunk* chunk = im.chunkFor(file);
    if (!chunk) return 0;
    // Smaller differences would round to about the key of the natural pitch, so they are not worth
    // a copy.
    if (std::fabs(pitch - 1.f) > 0.005f) {
        if (Mix_Chunk* p = im.pitchedFor(file, chunk, pitch)) chunk = p;
    }
    // Here the last argument counts repeats after the first play, so 0 means once, unlike in
    // Mix_PlayMusic. The -1 in front picks a free channel.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0; // every channel busy: the effect is dropped
    unsigned id = im.nextId++;
    // After an overflow the count skips 0, which means that nothing plays.
    if (im.nextId == 0) im.nextId = 1;
    im.channelIds[channel] = id;
    im.channelGain[channel] = std::clamp(gain, 0.f, 1.f);
    Mix_Volume(channel, toMixVolume(im.channelGain[channel] * im.effectsVolume));
    float p = std::clamp(pan, -1.f, 1.f);
    // Constant sum panning: centre keeps both sides at full level.
    auto left = static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f - p)));
    auto right = static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f + p)));
    Mix_SetPanning(channel, left, right);
    return id;
}

void SdlAudioEngine::stopEffect(unsigned id) {
    // Unused channels hold 0 too, so the search below would match them.
    if (id == 0) return;
    Impl& im = *impl_;
    for (int ch = 0; ch < kChannels; ++ch) {
        // A reused channel carries a newer id, so an old id cannot stop someone else's sound.
        if (im.channelIds[ch] == id) {
            if (Mix_Playing(ch)) Mix_HaltChannel(ch);
            im.channelIds[ch] = 0;
        }
    }
}

void SdlAudioEngine::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(impl_->channelIds.begin(), impl_->channelIds.end(), 0u);
}

void SdlAudioEngine::preloadEffect(const std::string& file) { impl_->decodeAhead(file); }

void SdlAudioEngine::setEffectsVolume(float v) {
    Impl& im = *impl_;
    im.effectsVolume = std::clamp(v, 0.f, 1.f);
    // Applies the new volume on top of each channel's own gain. Idle channels are set as well,
    // which does no harm, as playEffect sets the volume anew.
    for (int ch = 0; ch < kChannels; ++ch) Mix_Volume(ch, toMixVolume(im.channelGain[ch] * im.effectsVolume));
}

} // namespace eng
