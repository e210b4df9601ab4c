#pragma once

#include <memory>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"

struct SDL_Renderer;
struct SDL_Vertex;

namespace eng {

class Texture;
class View;

// One corner of a textured quad: design-point position, texture coordinate 0..1, colour.
struct QuadVertex {
    Vec2 position;
    float u = 0.f, v = 0.f;
    Color4B color;
};

// Collects textured quads with per-vertex colour for one frame and draws them through
// SDL_RenderGeometry, batched by texture (and blend mode) while draw order is kept.
// On SDL's software renderer a quad that is a (turned, scaled, flipped) rectangle of one
// colour is drawn with SDL's copy/rotate blitters instead, and large skewed or shaded quads
// are cut into pieces small enough for its triangle filler to map textures correctly.
class Renderer {
public:
    enum class Blend { Alpha, Additive };

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Starts a frame: clears to black and maps design points through the view.
    void beginFrame(SDL_Renderer* target, const View& view);
    // texture null = a solid colour quad. Corners: bottom-left, bottom-right, top-right, top-left.
    void addQuad(Texture* texture, const QuadVertex corners[4], Blend blend = Blend::Alpha);
    // Draws the pending batch now, e.g. before an overlay, so what came before is complete
    // (its counts and its cost) and the overlay's quads batch on their own.
    void flush();
    // Flushes every batch.
    void endFrame();

    // Pixels per design point of the frame being drawn (labels rasterise at this scale).
    float getPixelScale() const;
    // Statistics of the last frame.
    size_t getQuadCount() const;
    size_t getBatchCount() const;
    // Quads and batches of the frame being drawn so far (the pending batch counts as one).
    size_t getFrameQuadCount() const;
    size_t getFrameBatchCount() const;
    // Pixels the last frame wrote, every draw counted (overdraw = this / the frame's pixels):
    // each quad's area on the frame, and for a copy the software renderer turns, the whole
    // turned picture it builds first, on screen or not.
    double getPixelsDrawn() const;
    // Pixels of the frame itself (the view's frame size).
    double getFramePixels() const;

private:
    // Software renderer only: true when the quad was a rectangle of one colour and is drawn.
    bool drawRectangle(Texture* texture, const SDL_Vertex v[4], Blend blend);
    void batchQuad(Texture* texture, const SDL_Vertex v[4], Blend blend);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
