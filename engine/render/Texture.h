#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace eng {

// Pixels of a picture (RGBA), uploaded to the renderer the first time it is drawn.
// Its size in points is pixels / content scale.
class Texture : public Ref {
public:
    // Takes ownership of the surface; null when surface is null.
    static Texture* createWithSurface(SDL_Surface* surface, const std::string& key);
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const;
    const std::string& getKey() const { return key_; }
    // The renderer's copy, made (or remade for a new renderer) on demand.
    SDL_Texture* textureFor(SDL_Renderer* renderer);
    SDL_Surface* getSurface() const { return surface_; }
    // True when every pixel is fully opaque: such pictures are copied, not blended.
    bool isOpaque() const { return opaque_; }
    // Drops every copy made for this renderer; surfaces call it before destroying their renderer.
    static void forgetRenderer(SDL_Renderer* renderer);
    // Swaps in new pixels (RGBA32, owned from now on); the renderer's copy is remade on demand.
    void replaceSurface(SDL_Surface* surface);
    // By default a texture keeps its pixels and makes the renderer's copy at its first draw
    // (a new renderer, a screenshot, can take them up again). A host whose one renderer lives
    // as long as the game and whose memory is tight (the browser) names that renderer here:
    // textures then go to it as they are made or given new pixels and keep none of their own
    // (getSurface() is null), so a scene being built never holds all its pictures twice.
    // Null puts back the default.
    static void uploadAtOnce(SDL_Renderer* renderer);

protected:
    Texture() = default;
    ~Texture() override;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Texture* gpu_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
    int width_ = 0, height_ = 0;
    bool opaque_ = false;
    std::string key_;
};

} // namespace eng
