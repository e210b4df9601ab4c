#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderSurface.h"
#include "hosts/web/GameFrame.h"

struct SDL_Texture;
struct SDL_Window;

namespace yomineko::web {

// The page's <canvas> as the game's drawing surface. Its backing store follows the canvas's
// CSS size times the device pixel ratio (checked every frame: resizes, rotations and zoom
// all land here); the game draws into the gameFrame() part of it. Where that leaves bars
// (landscape, desktop windows), the game draws into a picture of the frame's size first, and
// the bars show a soft, dimmed, mirrored copy of the frame beside them: the sky, hill or sea
// of the scene run on to the screen's edges; the playable area stays as it is.
class CanvasSurface : public eng::RenderSurface {
public:
    static CanvasSurface* create(const std::string& title);
    ~CanvasSurface() override;
    CanvasSurface(const CanvasSurface&) = delete;
    CanvasSurface& operator=(const CanvasSurface&) = delete;

    // Brings the backing store to the canvas's current CSS size x pixel ratio; true when
    // the pixel size changed.
    bool followPageSize();
    // Draw calls that follow land in the game's frame (present() puts it and the bars on
    // the canvas).
    void beginGameFrame();

    // True when the bars show an earlier frame than the last drawn one (their soft picture
    // is made every few frames); refreshBars() has the next drawn frame make it anew.
    bool barsTrail() const;
    void refreshBars();

    SDL_Renderer* getSDLRenderer() override { return renderer_; }
    // The game frame's size (what the view lays the design area over).
    int getPixelWidth() const override { return frame_.width; }
    int getPixelHeight() const override { return frame_.height; }
    void present() override;
    bool savePNG(const std::string& path) override;

    const PixelRect& frame() const { return frame_; }
    int canvasWidth() const { return canvasWidth_; }
    int canvasHeight() const { return canvasHeight_; }
    // Canvas pixels per CSS pixel (the device pixel ratio in use).
    double pixelRatio() const { return pixelRatio_; }
    SDL_Window* getWindow() const { return window_; }

private:
    CanvasSurface() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int canvasWidth_ = 0, canvasHeight_ = 0;
    double pixelRatio_ = 1.0;
    PixelRect frame_;
    SDL_Texture* framePicture_ = nullptr; // while the frame leaves bars; frame-sized
    std::vector<SDL_Texture*> barBlur_;   // the frame halved again and again, for the bars
    unsigned barFrames_ = 0;               // drawn frames since the soft picture was made
    bool drawingToPicture_ = false;
    void dropFramePicture();
    void makeBarBlur();
    void drawBars();
};

} // namespace yomineko::web
