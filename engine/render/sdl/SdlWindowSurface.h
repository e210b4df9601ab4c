#pragma once

#include <string>

#include "engine/render/RenderSurface.h"

struct SDL_Window;

namespace eng {

// A resizable desktop window with an accelerated renderer (software when no accelerated
// one can be had). Needs SDL's video subsystem; create() gives null (logged) without a display.
class SdlWindowSurface : public RenderSurface {
public:
    static SdlWindowSurface* create(const std::string& title, int widthPx, int heightPx);
    ~SdlWindowSurface() override;
    SdlWindowSurface(const SdlWindowSurface&) = delete;
    SdlWindowSurface& operator=(const SdlWindowSurface&) = delete;

    SDL_Renderer* getSDLRenderer() override { return renderer_; }
    // Drawable size, which exceeds the window size on high-density displays.
    int getPixelWidth() const override;
    int getPixelHeight() const override;
    void present() override;
    bool savePNG(const std::string& path) override;
    SDL_Window* getWindow() const { return window_; }
    bool isAccelerated() const { return accelerated_; }

private:
    SdlWindowSurface() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool accelerated_ = false;
};

} // namespace eng
