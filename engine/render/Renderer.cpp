#include "engine/render/Renderer.h"

#include <cmath>

#include <SDL.h>

#include "engine/render/Texture.h"
#include "engine/render/View.h"

namespace eng {

struct Renderer::Impl {
    SDL_Renderer* target = nullptr;
    // Design point -> pixel: px = ox + x * sx, py = oy - y * sy (y flips downwards).
    float sx = 1.f, sy = 1.f, ox = 0.f, oy = 0.f;
    Texture* batchTexture = nullptr;
    Blend batchBlend = Blend::Alpha;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    size_t quads = 0, batches = 0;
    size_t lastQuads = 0, lastBatches = 0;

    void flush() {
        if (vertices.empty()) return;
        if (target) {
            SDL_BlendMode mode = batchBlend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            SDL_Texture* tex = batchTexture ? batchTexture->textureFor(target) : nullptr;
            if (tex) SDL_SetTextureBlendMode(tex, mode);
            else SDL_SetRenderDrawBlendMode(target, mode);
            if (!batchTexture || tex)
                SDL_RenderGeometry(target, tex, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                   static_cast<int>(indices.size()));
        }
        ++batches;
        vertices.clear();
        indices.clear();
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
    impl_->vertices.reserve(4096);
    impl_->indices.reserve(6144);
}

Renderer::~Renderer() = default;

void Renderer::beginFrame(SDL_Renderer* target, const View& view) {
    Impl& m = *impl_;
    m.target = target;
    m.sx = view.getScaleX();
    m.sy = view.getScaleY();
    Vec2 origin = view.designToPixel(Vec2());
    m.ox = origin.x;
    m.oy = origin.y;
    m.batchTexture = nullptr;
    m.batchBlend = Blend::Alpha;
    m.vertices.clear();
    m.indices.clear();
    m.quads = m.batches = 0;
    if (target) {
        SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
        SDL_RenderClear(target);
    }
}

void Renderer::addQuad(Texture* texture, const QuadVertex corners[4], Blend blend) {
    Impl& m = *impl_;
    SDL_Vertex out[4];
    for (int i = 0; i < 4; ++i) {
        float x = m.ox + corners[i].position.x * m.sx;
        float y = m.oy - corners[i].position.y * m.sy;
        // Wild coordinates (runaway particles, broken transforms) are dropped, never rasterised.
        if (!(std::fabs(x) < 1e6f) || !(std::fabs(y) < 1e6f)) return;
        out[i].position = SDL_FPoint{x, y};
        out[i].tex_coord = SDL_FPoint{corners[i].u, corners[i].v};
        const Color4B& c = corners[i].color;
        out[i].color = SDL_Color{c.r, c.g, c.b, c.a};
    }
    if (corners[0].color.a == 0 && corners[1].color.a == 0 && corners[2].color.a == 0 && corners[3].color.a == 0 &&
        blend == Blend::Alpha)
        return;
    if (!m.vertices.empty() && (texture != m.batchTexture || blend != m.batchBlend)) m.flush();
    m.batchTexture = texture;
    m.batchBlend = blend;
    int base = static_cast<int>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), out, out + 4);
    const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    m.indices.insert(m.indices.end(), idx, idx + 6);
    ++m.quads;
}

void Renderer::endFrame() {
    Impl& m = *impl_;
    m.flush();
    m.lastQuads = m.quads;
    m.lastBatches = m.batches;
    m.batchTexture = nullptr;
}

float Renderer::getPixelScale() const { return impl_->sx > impl_->sy ? impl_->sx : impl_->sy; }
size_t Renderer::getQuadCount() const { return impl_->lastQuads; }
size_t Renderer::getBatchCount() const { return impl_->lastBatches; }

} // namespace eng
