/*
 * Opens an SDL window with a renderer on it and hands both to a surface object that owns them.
 * Nothing is built until both exist, so a failed create() leaves no half-made surface behind.
 * Sizes come from the renderer's output in pixels, and the same renderer serves presenting and
 * screenshots.
 */
#include "engine/render/sdl/SdlWindowSurface.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace eng {

SdlWindowSurface* SdlWindowSurface::create(const std::string& title, int widthPx, int heightPx) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logTagged("engine", "no video: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, widthPx,
                                          heightPx, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        logTagged("engine", "cannot open a window: %s", SDL_GetError());
        return nullptr;
    }
    bool accelerated = true;
    // Index -1 takes the first driver that supports the flags. With vsync, present() can wait for
    // the display; the software retry below does not ask for it.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        logTagged("engine", "no accelerated renderer (%s), drawing in software", SDL_GetError());
        accelerated = false;
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        logTagged("engine", "cannot create a renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    auto* s = new SdlWindowSurface();
    s->window_ = window;
    s->renderer_ = renderer;
    s->accelerated_ = accelerated;
    return s;
}

SdlWindowSurface::~SdlWindowSurface() {
    if (renderer_) {
        // Must come before the renderer goes: SDL_DestroyRenderer also frees the textures made
        // with it.
        Texture::forgetRenderer(renderer_);
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) SDL_DestroyWindow(window_);
}

int SdlWindowSurface::getPixelWidth() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlWindowSurface::getPixelHeight() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void SdlWindowSurface::present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

bool SdlWindowSurface::savePNG(const std::string& path) {
    // Reads the frame being drawn, so call it after drawing and before present(), which leaves the
    // back buffer undefined. Without a renderer the size is 0 x 0, no surface is made and the read
    // is skipped.
    int w = getPixelWidth(), h = getPixelHeight();
    SDL_Surface* shot = w > 0 && h > 0 ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32) : nullptr;
    bool ok = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0 &&
              IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) logTagged("engine", "cannot write screenshot %s: %s", path.c_str(), SDL_GetError());
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

} // namespace eng
