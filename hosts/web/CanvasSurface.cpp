#include "hosts/web/CanvasSurface.h"

#include <SDL.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace yomineko::web {

namespace {

constexpr const char* kTag = "web";
constexpr const char* kCanvas = "#canvas";
// A canvas larger than this on either side is drawn at a lower ratio (GPU texture limits).
constexpr int kMaxCanvasPixels = 8192;
// The bars: the frame halved (each halving averages 2x2 pixels) until it is at most this
// many pixels high, a soft picture in which no button or letter can be made out; each bar
// shows the part of it beside the frame mirrored, so the scene's colours run on from the
// frame's edge, at this brightness of 255, so the playable column stands out from them.
constexpr int kBarBlurHeight = 16;
constexpr int kBarBlurLevels = 8;
constexpr Uint8 kBarBrightness = 200;
// The soft picture is made again every this many drawn frames only (a blur that trails the
// scene by a few frames cannot be seen); the bars are drawn from it every frame.
constexpr unsigned kBarBlurEvery = 6;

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
    for (SDL_Texture* t : barBlur_) SDL_DestroyTexture(t);
    barBlur_.clear();
    barFrames_ = 0;
    drawingToPicture_ = false;
}

bool CanvasSurface::barsTrail() const { return frame_.x > 0 && !barBlur_.empty() && barFrames_ % kBarBlurEvery != 1; }

void CanvasSurface::refreshBars() { barFrames_ = 0; }

void CanvasSurface::makeBarBlur() {
    int w = frame_.width, h = frame_.height;
    while (h > kBarBlurHeight && w > 1 && static_cast<int>(barBlur_.size()) < kBarBlurLevels) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!t) break;
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        barBlur_.push_back(t);
    }
}

void CanvasSurface::drawBars() {
    if (frame_.x <= 0 || barBlur_.empty()) return;
    SDL_Texture* from = framePicture_;
    if (barFrames_++ % kBarBlurEvery == 0) {
        for (SDL_Texture* to : barBlur_) {
            SDL_SetRenderTarget(renderer_, to);
            SDL_RenderCopy(renderer_, from, nullptr, nullptr);
            from = to;
        }
    }
    from = barBlur_.back();
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    int bw = 0, bh = 0;
    SDL_QueryTexture(from, nullptr, nullptr, &bw, &bh);
    const int fw = frame_.width, fh = frame_.height;
    const int rightBar = canvasWidth_ - frame_.x - fw;
    // The blurred frame's share that a bar's width takes (all of it where a bar is wider).
    const auto share = [&](int bar) { return std::clamp(static_cast<int>(std::lround(double(bar) * bw / fw)), 1, bw); };
    SDL_SetTextureColorMod(from, kBarBrightness, kBarBrightness, kBarBrightness);
    const SDL_Rect leftFrom{0, 0, share(frame_.x), bh}, left{0, frame_.y, frame_.x, fh};
    SDL_RenderCopyEx(renderer_, from, &leftFrom, &left, 0.0, nullptr, SDL_FLIP_HORIZONTAL);
    if (rightBar > 0) {
        const int w = share(rightBar);
        const SDL_Rect rightFrom{bw - w, 0, w, bh}, right{frame_.x + fw, frame_.y, rightBar, fh};
        SDL_RenderCopyEx(renderer_, from, &rightFrom, &right, 0.0, nullptr, SDL_FLIP_HORIZONTAL);
    }
    SDL_SetTextureColorMod(from, 255, 255, 255);
}

void CanvasSurface::beginGameFrame() {
    const bool bars = frame_.x > 0 || frame_.y > 0;
    if (bars && !framePicture_ && SDL_RenderTargetSupported(renderer_)) {
        // Smooth scaling for these pictures only (the game's own keep the renderer's default).
        const char* quality = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
        const std::string before = quality ? quality : "";
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        framePicture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, frame_.width,
                                          frame_.height);
        if (!framePicture_) {
            eng::logTagged(kTag, "the bars stay black: %s", SDL_GetError());
        } else {
            SDL_SetTextureScaleMode(framePicture_, SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(framePicture_, SDL_BLENDMODE_NONE);
            makeBarBlur();
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, before.empty() ? nullptr : before.c_str());
    }
    drawingToPicture_ = bars && framePicture_ && SDL_SetRenderTarget(renderer_, framePicture_) == 0;
    // SDL resets the viewport when the output size or the target changes: set every frame.
    SDL_Rect r{drawingToPicture_ ? 0 : frame_.x, drawingToPicture_ ? 0 : frame_.y, frame_.width, frame_.height};
    SDL_RenderSetViewport(renderer_, &r);
}

void CanvasSurface::present() {
    if (drawingToPicture_) {
        drawingToPicture_ = false;
        drawBars();
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetViewport(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        const int fw = frame_.width, fh = frame_.height;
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
