#pragma once

#include <string>

#include "engine/render/RenderSurface.h"

struct SDL_Surface;

namespace eng {

// SDL's software renderer drawing into a surface in memory: no display, window or GPU.
// Nothing is drawn until a frame is asked for (Director::drawFrame), e.g. for a screenshot.
class SdlOffscreenSurface : public RenderSurface {
public:
    // Null (logged) when the sizes are not positive or memory runs out.
    static SdlOffscreenSurface* create(int widthPx, int heightPx);
    ~SdlOffscreenSurface() override;
    SdlOffscreenSurface(const SdlOffscreenSurface&) = delete;
    SdlOffscreenSurface& operator=(const SdlOffscreenSurface&) = delete;

    SDL_Renderer* getSDLRenderer() override { return renderer_; }
    int getPixelWidth() const override { return width_; }
    int getPixelHeight() const override { return height_; }
    void present() override {}
    bool savePNG(const std::string& path) override;
    // The frame's pixels (ARGB8888), valid while the surface lives.
    SDL_Surface* getSurface() const { return surface_; }
    // Colour of one pixel of the last frame, as 0xRRGGBBAA; 0 outside.
    unsigned readPixel(int x, int y) const;

private:
    SdlOffscreenSurface() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int width_ = 0, height_ = 0;
};

} // namespace eng
