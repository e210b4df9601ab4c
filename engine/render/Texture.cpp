#include "engine/render/Texture.h"

#include <set>

#include <SDL.h>

#include "engine/core/Director.h"

namespace eng {

namespace {
// Every live texture, so that a renderer going away can take its copies with it first.
std::set<Texture*>& liveTextures() {
    // Never destroyed: textures held by other statics may outlive any ordinary static.
    static auto* s = new std::set<Texture*>();
    return *s;
}
bool allOpaque(SDL_Surface* s) {
    if (!s || SDL_MUSTLOCK(s)) return false;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 255) return false; // RGBA32: alpha is the fourth byte
    }
    return true;
}

} // namespace

namespace {
// The renderer textures go to as they are made (uploadAtOnce), or null.
SDL_Renderer* eagerRenderer = nullptr;
} // namespace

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
    t->opaque_ = allOpaque(rgba);
    t->key_ = key;
    liveTextures().insert(t);
    t->autorelease();
    if (eagerRenderer) t->textureFor(eagerRenderer);
    return t;
}

Texture::~Texture() {
    liveTextures().erase(this);
    if (gpu_) SDL_DestroyTexture(gpu_);
    if (surface_) SDL_FreeSurface(surface_);
}

Size Texture::getContentSize() const {
    float scale = Director::getInstance().getContentScaleFactor();
    if (!(scale > 0.f)) scale = 1.f;
    return Size(width_ / scale, height_ / scale);
}

void Texture::uploadAtOnce(SDL_Renderer* renderer) { eagerRenderer = renderer; }

SDL_Texture* Texture::textureFor(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    if (gpu_ && owner_ == renderer) return gpu_;
    if (!surface_) return nullptr;
    if (gpu_) SDL_DestroyTexture(gpu_);
    gpu_ = SDL_CreateTextureFromSurface(renderer, surface_);
    owner_ = gpu_ ? renderer : nullptr;
    if (gpu_ && renderer == eagerRenderer) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    return gpu_;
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
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = surface;
    width_ = surface ? surface->w : 0;
    height_ = surface ? surface->h : 0;
    opaque_ = surface && surface->format->format == SDL_PIXELFORMAT_RGBA32 && allOpaque(surface);
    if (eagerRenderer && surface_) textureFor(eagerRenderer);
}

} // namespace eng
