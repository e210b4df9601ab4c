#include "hosts/web/CanvasSurface.h"

#include <SDL.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace yomineko::web {

namespace {

constexpr const char* kTag = "web";
constexpr const char* kCanvas = "#canvas";
// A canvas larger than this on either side is drawn at a lower ratio (GPU texture limits).
constexpr int kMaxCanvasPixels = 8192;
// The bars: this many of the frame's outermost pixel columns, drawn out (smoothly) across
// each bar, at this brightness of 255, so the playable column stands out from them.
constexpr int kBarSourceColumns = 2;
constexpr Uint8 kBarBrightness = 190;

struct PageSize {
    int width = 1, height = 1;
    double ratio = 1.0;
};

PageSize wantedSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    double ratio = emscripten_get_device_pixel_ratio();
    if (!(ratio > 0) || !std::isfinite(ratio)) ratio = 1.0;
    cssW = std::max(1.0, cssW);
    cssH = std::max(1.0, cssH);
    const double largest = std::max(cssW, cssH) * ratio;
    if (largest > kMaxCanvasPixels) ratio *= kMaxCanvasPixels / largest;
    PageSize s;
    s.width = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    s.height = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    s.ratio = ratio;
    return s;
}

} // namespace

CanvasSurface* CanvasSurface::create(const std::string& title) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        eng::logTagged(kTag, "no video: %s", SDL_GetError());
        return nullptr;
    }
    const PageSize size = wantedSize();
    // An opaque canvas without depth or stencil: the 2D renderer needs neither, and the
    // page's compositor then need not blend the canvas over the page every frame.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    // No high-density flag: this surface sizes the canvas itself, and SDL then works in
    // canvas pixels throughout (mouse positions included).
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.width,
                                          size.height, 0);
    if (!window) {
        eng::logTagged(kTag, "cannot use the canvas: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        // Without WebGL the frame is drawn in memory and copied to a 2D canvas context.
        eng::logTagged(kTag, "no WebGL (%s), drawing in software", SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        eng::logTagged(kTag, "cannot draw on the canvas: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    auto* s = new CanvasSurface();
    s->window_ = window;
    s->renderer_ = renderer;
    s->canvasWidth_ = size.width;
    s->canvasHeight_ = size.height;
    s->pixelRatio_ = size.ratio;
    s->frame_ = gameFrame(size.width, size.height);
    return s;
}

CanvasSurface::~CanvasSurface() {
    dropFramePicture();
    if (renderer_) {
        eng::Texture::forgetRenderer(renderer_);
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) SDL_DestroyWindow(window_);
}

bool CanvasSurface::followPageSize() {
    const PageSize size = wantedSize();
    pixelRatio_ = size.ratio;
    if (size.width == canvasWidth_ && size.height == canvasHeight_) return false;
    // Sets the canvas's backing store and tells SDL's renderer the new output size.
    SDL_SetWindowSize(window_, size.width, size.height);
    canvasWidth_ = size.width;
    canvasHeight_ = size.height;
    frame_ = gameFrame(size.width, size.height);
    dropFramePicture();
    return true;
}

void CanvasSurface::dropFramePicture() {
    if (framePicture_) SDL_DestroyTexture(framePicture_);
    framePicture_ = nullptr;
    drawingToPicture_ = false;
}

void CanvasSurface::beginGameFrame() {
    const bool bars = frame_.x > 0 || frame_.y > 0;
    if (bars && !framePicture_ && SDL_RenderTargetSupported(renderer_)) {
        framePicture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, frame_.width,
                                          frame_.height);
        if (!framePicture_) eng::logTagged(kTag, "the bars stay black: %s", SDL_GetError());
        else SDL_SetTextureScaleMode(framePicture_, SDL_ScaleModeLinear);
    }
    drawingToPicture_ = bars && framePicture_ && SDL_SetRenderTarget(renderer_, framePicture_) == 0;
    // SDL resets the viewport when the output size or the target changes: set every frame.
    SDL_Rect r{drawingToPicture_ ? 0 : frame_.x, drawingToPicture_ ? 0 : frame_.y, frame_.width, frame_.height};
    SDL_RenderSetViewport(renderer_, &r);
}

void CanvasSurface::present() {
    if (drawingToPicture_) {
        drawingToPicture_ = false;
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetViewport(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        const int fw = frame_.width, fh = frame_.height, strip = std::min(kBarSourceColumns, fw);
        SDL_SetTextureColorMod(framePicture_, kBarBrightness, kBarBrightness, kBarBrightness);
        if (frame_.x > 0) {
            const SDL_Rect from{0, 0, strip, fh}, left{0, frame_.y, frame_.x, fh};
            const SDL_Rect fromRight{fw - strip, 0, strip, fh};
            const SDL_Rect right{frame_.x + fw, frame_.y, canvasWidth_ - frame_.x - fw, fh};
            SDL_RenderCopy(renderer_, framePicture_, &from, &left);
            SDL_RenderCopy(renderer_, framePicture_, &fromRight, &right);
        }
        SDL_SetTextureColorMod(framePicture_, 255, 255, 255);
        const SDL_Rect at{frame_.x, frame_.y, fw, fh};
        SDL_RenderCopy(renderer_, framePicture_, nullptr, &at);
    }
    SDL_RenderPresent(renderer_);
}

bool CanvasSurface::savePNG(const std::string& path) {
    eng::logTagged(kTag, "no screenshots in the browser (%s): use the browser's own", path.c_str());
    return false;
}

} // namespace yomineko::web
