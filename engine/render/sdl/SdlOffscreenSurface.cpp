/*
 * Draws frames into a 32-bit surface in memory through SDL's software renderer. The renderer
 * writes straight into that surface, so savePNG and readPixel take the picture from it without a
 * separate read-back. Both flush the renderer first, because SDL may still hold queued drawing
 * commands.
 */
#include "engine/render/sdl/SdlOffscreenSurface.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace eng {

SdlOffscreenSurface* SdlOffscreenSurface::create(int widthPx, int heightPx) {
    // At the limit of 16384 a side the pixels alone take 1 GiB.
    if (widthPx <= 0 || heightPx <= 0 || widthPx > 16384 || heightPx > 16384) {
        logTagged("engine", "bad offscreen size %dx%d", widthPx, heightPx);
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    // Covers both failures: the surface is null, or it exists without a renderer and has to be
    // freed here.
    if (!renderer) {
        logTagged("engine", "cannot create the offscreen renderer: %s", SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    auto* s = new SdlOffscreenSurface();
    s->surface_ = surface;
    s->renderer_ = renderer;
    s->width_ = widthPx;
    s->height_ = heightPx;
    return s;
}

SdlOffscreenSurface::~SdlOffscreenSurface() {
    if (renderer_) {
        // Order matters: SDL destroys a renderer's textures along with it, so the Texture objects
        // must drop their copies first. The surface goes last because the renderer draws into it.
        Texture::forgetRenderer(renderer_);
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) SDL_FreeSurface(surface_);
}

bool SdlOffscreenSurface::savePNG(const std::string& path) {
    if (renderer_) SDL_RenderFlush(renderer_);
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        logTagged("engine", "cannot write screenshot %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

unsigned SdlOffscreenSurface::readPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    if (renderer_) SDL_RenderFlush(renderer_);
    const auto* row = static_cast<const unsigned char*>(surface_->pixels) + y * surface_->pitch;
    Uint32 v;
    // Copied as a whole Uint32 because ARGB8888 is defined on the packed value, not on byte order.
    SDL_memcpy(&v, row + x * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, surface_->format, &r, &g, &b, &a);
    // Red 255, green 128, blue 0 and alpha 255 give 0xFF8000FF.
    return (unsigned(r) << 24) | (unsigned(g) << 16) | (unsigned(b) << 8) | a;
}

} // namespace eng
