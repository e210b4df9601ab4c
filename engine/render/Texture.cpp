#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/render/PictureDecoder.h"

namespace eng {

namespace {
// Every live texture, so that a renderer going away can take its copies with it first.
std::set<Texture*>& liveTextures() {
    // Never destroyed: textures held by other statics may outlive any ordinary static.
    static auto* s = new std::set<Texture*>();
    return *s;
}
bool allOpaque(SDL_Surface* s) {
    // Pixels of a surface that needs locking can't be read directly, so it counts as not opaque.
    if (!s || SDL_MUSTLOCK(s)) return false;
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch because they may be padded beyond w * 4 bytes.
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 255) return false; // RGBA32: alpha is the fourth byte
    }
    return true;
}

} // namespace

struct Texture::Pending {
    std::shared_ptr<PictureDecoder::Job> job;
};

namespace {
// The renderer textures go to as they are made (uploadAtOnce), or null.
SDL_Renderer* eagerRenderer = nullptr;
} // namespace

Texture::Texture() { liveTextures().insert(this); }

Texture* Texture::createWithSurface(SDL_Surface* surface, const std::string& key) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba) return nullptr;
    }
    auto* t = new Texture();
    t->surface_ = rgba;
    t->width_ = rgba->w;
    t->height_ = rgba->h;
    t->held_ = {0, 0, rgba->w, rgba->h};
    t->opaque_ = allOpaque(rgba);
    t->key_ = key;
    t->autorelease();
    // Pictures still decoding go at their first draw, which drops their pixels there too.
    if (eagerRenderer) t->textureFor(eagerRenderer);
    return t;
}

Texture* Texture::createDecodingFile(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->key_ = path;
    t->reloadable_ = true;
    t->startDecoding();
    t->autorelease();
    return t;
}

Texture* Texture::createDecoding(std::vector<unsigned char> bytes, int width, int height, const std::string& key) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->key_ = key;
    t->reloadable_ = true;
    t->keptBytes_ = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    t->startDecoding();
    t->autorelease();
    return t;
}

Texture::~Texture() {
    liveTextures().erase(this);
    if (gpu_) SDL_DestroyTexture(gpu_);
    if (surface_) SDL_FreeSurface(surface_);
}

namespace {
float contentScale = 1.f;
float screenPixelsPerPoint = 0.f; // 0: pictures are kept whole
// Shrinks come in eighths: a window dragged a few pixels larger keeps its pictures.
constexpr float kFitSteps = 8.f;
} // namespace

void Texture::setContentScale(float scale) {
    const PictureFit before = getFit();
    contentScale = scale;
    refitAll(before);
}

void Texture::fitToScreen(float pixelsPerPoint) {
    const PictureFit before = getFit();
    screenPixelsPerPoint = std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0.f ? pixelsPerPoint : 0.f;
    refitAll(before);
}

PictureFit Texture::getFit() {
    PictureFit fit;
    if (!(screenPixelsPerPoint > 0.f)) return fit;
    fit.trim = true;
    if (contentScale > 0.f) {
        const float need = screenPixelsPerPoint / contentScale;
        fit.scale = std::min(1.f, std::max(PictureFit::kSmallestScale, std::ceil(need * kFitSteps - 1e-3f) / kFitSteps));
    }
    return fit;
}

float Texture::getContentScale() { return contentScale; }

Size Texture::getContentSize() const {
    float scale = getContentScale();
    if (!(scale > 0.f)) scale = 1.f;
    return Size(width_ / scale, height_ / scale);
}

void Texture::settle() {
    if (!pending_) return;
    PictureDecoder::Result r = PictureDecoder::take(*pending_->job);
    pending_.reset();
    if (!r.surface) {
        if (!broken_) logTagged("engine", "cannot load picture %s: %s", key_.c_str(), r.error.c_str());
        broken_ = true;
        return;
    }
    if (r.width != width_ || r.height != height_) {
        // The header promised another size than the pixels have: drawing by the header's
        // size would read past the picture.
        if (!broken_) logTagged("engine", "cannot load picture %s: size does not match its header", key_.c_str());
        SDL_FreeSurface(r.surface);
        broken_ = true;
        return;
    }
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = r.surface;
    held_ = r.held;
    opaque_ = r.opaque;
}

bool Texture::reload() {
    if (!reloadable_ || broken_) return false;
    const PictureFit fit = getFit();
    PictureDecoder::Result r = keptBytes_ ? PictureDecoder::decodeNow(keptBytes_->data(), keptBytes_->size(), fit)
                                          : PictureDecoder::decodeFileNow(key_, fit);
    if (!r.surface || r.width != width_ || r.height != height_) {
        if (r.surface) SDL_FreeSurface(r.surface);
        logTagged("engine", "cannot load picture %s again: %s", key_.c_str(), r.error.c_str());
        broken_ = true;
        return false;
    }
    surface_ = r.surface;
    held_ = r.held;
    opaque_ = r.opaque;
    return true;
}

void Texture::uploadAtOnce(SDL_Renderer* renderer) { eagerRenderer = renderer; }

SDL_Texture* Texture::textureFor(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    if (gpu_ && owner_ == renderer) return gpu_;
    settle();
    if (!surface_ && !reload()) return nullptr;
    if (gpu_) SDL_DestroyTexture(gpu_);
    gpu_ = SDL_CreateTextureFromSurface(renderer, surface_);
    owner_ = gpu_ ? renderer : nullptr;
    // The renderer has its own copy now. A picture's file gives the pixels again if ever
    // needed; the one renderer a host hands everything to (uploadAtOnce) never goes away.
    if (gpu_ && (reloadable_ || renderer == eagerRenderer)) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    return gpu_;
}

PixelBox Texture::getHeldBox() {
    settle();
    // Empty only for a picture that could not be decoded, which draws nothing anyway.
    if (held_.w <= 0 || held_.h <= 0) return {0, 0, width_, height_};
    return held_;
}

bool Texture::isOpaque() {
    settle();
    return opaque_;
}

bool Texture::isReady() const {
    if (pending_) return PictureDecoder::isFinished(*pending_->job);
    return surface_ || gpu_ || broken_;
}

Texture::Memory Texture::memoryInUse() {
    Memory m;
    for (const Texture* t : liveTextures()) {
        if (t->surface_) m.pixels += static_cast<size_t>(t->surface_->pitch) * static_cast<size_t>(t->surface_->h);
        int w = 0, h = 0;
        if (t->gpu_ && SDL_QueryTexture(t->gpu_, nullptr, nullptr, &w, &h) == 0)
            m.copies += static_cast<size_t>(w) * static_cast<size_t>(h) * 4u;
    }
    return m;
}

void Texture::refitAll(const PictureFit& before) {
    if (getFit() == before) return;
    for (Texture* t : liveTextures()) t->refit();
}

void Texture::refit() {
    if (!reloadable_ || broken_) return;
    if (gpu_) SDL_DestroyTexture(gpu_);
    if (surface_) SDL_FreeSurface(surface_);
    gpu_ = nullptr;
    owner_ = nullptr;
    surface_ = nullptr;
    held_ = {};
    // Decoded again in the background (a decode under way at the old fit is dropped), so a
    // scene's loading ahead still finds it ready before it is drawn.
    startDecoding();
}

void Texture::startDecoding() {
    if (!pending_) pending_ = std::make_unique<Pending>();
    pending_->job = keptBytes_ ? PictureDecoder::start(*keptBytes_, getFit()) : PictureDecoder::startFile(key_, getFit());
}

void Texture::forgetRenderer(SDL_Renderer* renderer) {
    for (Texture* t : liveTextures()) {
        if (t->owner_ == renderer && t->gpu_) {
            SDL_DestroyTexture(t->gpu_);
            t->gpu_ = nullptr;
            t->owner_ = nullptr;
        }
    }
}

void Texture::replaceSurface(SDL_Surface* surface) {
    if (gpu_) SDL_DestroyTexture(gpu_);
    gpu_ = nullptr;
    owner_ = nullptr;
    pending_.reset();
    keptBytes_.reset();
    reloadable_ = false;
    broken_ = false;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = surface;
    width_ = surface ? surface->w : 0;
    height_ = surface ? surface->h : 0;
    held_ = {0, 0, width_, height_};
    opaque_ = surface && surface->format->format == SDL_PIXELFORMAT_RGBA32 && allOpaque(surface);
    if (eagerRenderer && surface_) textureFor(eagerRenderer);
}

} // namespace eng
