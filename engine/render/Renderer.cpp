#include "engine/render/Renderer.h"

#include <algorithm>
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
    bool batchOpaque = true; // every vertex alpha 255
    bool software = false;   // SDL's software renderer: upright quads go through its blitters
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    size_t quads = 0, batches = 0;
    size_t lastQuads = 0, lastBatches = 0;

    void flush() {
        if (vertices.empty()) return;
        if (target) {
            SDL_BlendMode mode = batchBlend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            // Opaque pictures drawn opaque need no blending: a plain copy is several times
            // cheaper in the software renderer (full-screen backgrounds).
            if (batchBlend == Blend::Alpha && batchOpaque && (!batchTexture || batchTexture->isOpaque()))
                mode = SDL_BLENDMODE_NONE;
            SDL_Texture* tex = batchTexture ? batchTexture->textureFor(target) : nullptr;
            if (tex) SDL_SetTextureBlendMode(tex, mode);
            else SDL_SetRenderDrawBlendMode(target, mode);
            if (!batchTexture || tex)
                SDL_RenderGeometry(target, tex, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                   static_cast<int>(indices.size()));
        }
        ++batches;
        batchOpaque = true;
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
    m.batchOpaque = true;
    m.vertices.clear();
    m.indices.clear();
    m.quads = m.batches = 0;
    m.software = false;
    if (target) {
        SDL_RendererInfo info;
        m.software = SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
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
    if (m.software && m.target && drawUpright(texture, out, blend)) return;
    if (!m.vertices.empty() && (texture != m.batchTexture || blend != m.batchBlend)) m.flush();
    m.batchTexture = texture;
    m.batchBlend = blend;
    for (int i = 0; i < 4; ++i)
        if (corners[i].color.a != 255) m.batchOpaque = false;
    int base = static_cast<int>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), out, out + 4);
    const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    m.indices.insert(m.indices.end(), idx, idx + 6);
    ++m.quads;
}

bool Renderer::drawUpright(Texture* texture, const SDL_Vertex v[4], Blend blend) {
    // Software triangles cost far more per pixel than SDL's blitters, so an unturned quad of one
    // colour is drawn as a (scaled) copy or a filled rectangle, after the pending batch.
    Impl& m = *impl_;
    const float eps = 0.01f;
    auto same = [eps](float a, float b) { return std::fabs(a - b) < eps; };
    if (!same(v[0].position.y, v[1].position.y) || !same(v[2].position.y, v[3].position.y) ||
        !same(v[0].position.x, v[3].position.x) || !same(v[1].position.x, v[2].position.x))
        return false;
    for (int i = 1; i < 4; ++i)
        if (v[i].color.r != v[0].color.r || v[i].color.g != v[0].color.g || v[i].color.b != v[0].color.b ||
            v[i].color.a != v[0].color.a)
            return false;
    if (texture && (!same(v[0].tex_coord.x, v[3].tex_coord.x) || !same(v[1].tex_coord.x, v[2].tex_coord.x) ||
                    !same(v[0].tex_coord.y, v[1].tex_coord.y) || !same(v[2].tex_coord.y, v[3].tex_coord.y)))
        return false;
    SDL_Texture* tex = texture ? texture->textureFor(m.target) : nullptr;
    if (texture && !tex) return true; // nothing drawable; dropped like in a batch
    m.flush();
    float x0 = std::min(v[0].position.x, v[1].position.x), x1 = std::max(v[0].position.x, v[1].position.x);
    float y0 = std::min(v[0].position.y, v[3].position.y), y1 = std::max(v[0].position.y, v[3].position.y);
    SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    const SDL_Color& c = v[0].color;
    SDL_BlendMode mode = blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (blend == Blend::Alpha && c.a == 255 && (!texture || texture->isOpaque())) mode = SDL_BLENDMODE_NONE;
    if (!tex) {
        SDL_SetRenderDrawBlendMode(m.target, mode);
        SDL_SetRenderDrawColor(m.target, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(m.target, &dst);
    } else {
        float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
        float ua = v[0].tex_coord.x, ub = v[1].tex_coord.x; // left / right on screen when x0 is v[0]
        float va = v[0].tex_coord.y, vb = v[3].tex_coord.y; // at v[0]'s row / v[3]'s row
        bool leftIsV0 = v[0].position.x <= v[1].position.x;
        float uLeft = leftIsV0 ? ua : ub, uRight = leftIsV0 ? ub : ua;
        bool topIsV0 = v[0].position.y <= v[3].position.y;
        float vTop = topIsV0 ? va : vb, vBottom = topIsV0 ? vb : va;
        int flip = SDL_FLIP_NONE;
        if (uLeft > uRight) { flip |= SDL_FLIP_HORIZONTAL; std::swap(uLeft, uRight); }
        if (vTop > vBottom) { flip |= SDL_FLIP_VERTICAL; std::swap(vTop, vBottom); }
        SDL_Rect src{static_cast<int>(std::lround(uLeft * tw)), static_cast<int>(std::lround(vTop * th)),
                     static_cast<int>(std::lround((uRight - uLeft) * tw)),
                     static_cast<int>(std::lround((vBottom - vTop) * th))};
        if (src.w <= 0 || src.h <= 0) return true;
        SDL_SetTextureBlendMode(tex, mode);
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_RenderCopyExF(m.target, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    ++m.batches;
    ++m.quads;
    return true;
}

void Renderer::flush() { impl_->flush(); }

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
size_t Renderer::getFrameQuadCount() const { return impl_->quads; }
size_t Renderer::getFrameBatchCount() const { return impl_->batches + (impl_->vertices.empty() ? 0 : 1); }

} // namespace eng
