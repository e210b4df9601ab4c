#pragma once

#include <string>

struct SDL_Renderer;

namespace eng {

// Where a frame is drawn: a window with an accelerated renderer, or an offscreen surface
// with SDL's software renderer. Owned by the host.
class RenderSurface {
public:
    virtual ~RenderSurface() = default;
    virtual SDL_Renderer* getSDLRenderer() = 0;
    virtual int getPixelWidth() const = 0;
    virtual int getPixelHeight() const = 0;
    // Shows the finished frame (window) or does nothing (offscreen).
    virtual void present() = 0;
    // Writes the last drawn frame as PNG; false (logged) on failure.
    virtual bool savePNG(const std::string& path) = 0;
};

} // namespace eng
