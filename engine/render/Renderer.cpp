#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/base/Log.h"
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
    // The frame in pixels, and the pixels written so far this frame and in the last one.
    float frameX0 = 0.f, frameY0 = 0.f, frameX1 = 0.f, frameY1 = 0.f;
    double pixels = 0, lastPixels = 0;
    bool refusalReported = false;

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
            if ((!batchTexture || tex) &&
                SDL_RenderGeometry(target, tex, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                   static_cast<int>(indices.size())) != 0 &&
                !refusalReported) {
                // A refused batch is pictures missing from the screen: said once, not every frame.
                refusalReported = true;
                logTagged("engine", "a batch of %zu quads was not drawn: %s", vertices.size() / 4, SDL_GetError());
            }
        }
        ++batches;
        batchOpaque = true;
        vertices.clear();
        indices.clear();
    }
};

namespace {

// SDL 2.26's software triangle filler overflows 32 bits when a triangle's doubled area in
// half pixels times a texture coordinate in texels passes 2^31, and then maps one of the two
// triangles wrongly. Quads are cut so every triangle stays well below that (half the limit).
constexpr double kTriangleAreaTexelLimit = 1.3e8; // triangle pixels x largest texel coordinate
constexpr int kMaxPiecesPerSide = 16;

int piecesPerSide(Texture* texture, const SDL_Vertex v[4]) {
    double texels = texture ? std::max(texture->getPixelsWide(), texture->getPixelsHigh()) : 255.0;
    // Shoelace area of the quad in pixels.
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint& p = v[i].position;
        const SDL_FPoint& q = v[(i + 1) % 4].position;
        area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    area = std::fabs(area) * 0.5;
    // n x n pieces, two triangles each, of area / (2 n^2) pixels.
    double need = area * texels / (2.0 * kTriangleAreaTexelLimit);
    if (need <= 1.0) return 1;
    return std::min(kMaxPiecesPerSide, static_cast<int>(std::ceil(std::sqrt(need))));
}

// Area in pixels of the part of a convex quad (pixel corners in order) inside the frame
// rectangle: the quad cut edge by edge against the rectangle, then the shoelace formula.
double areaInFrame(const SDL_Vertex v[4], float x0, float y0, float x1, float y1) {
    struct P {
        float x, y;
    };
    P poly[12], next[12];
    int n = 4;
    for (int i = 0; i < 4; ++i) poly[i] = P{v[i].position.x, v[i].position.y};
    // One side of the rectangle at a time: inside(p) >= 0 keeps p.
    auto cut = [&](auto inside) {
        int m = 0;
        for (int i = 0; i < n && m < 11; ++i) {
            const P& a = poly[i];
            const P& b = poly[(i + 1) % n];
            const float da = inside(a), db = inside(b);
            if (da >= 0) next[m++] = a;
            if ((da >= 0) != (db >= 0)) {
                const float t = da / (da - db);
                next[m++] = P{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            }
        }
        n = m;
        std::copy(next, next + m, poly);
    };
    cut([x0](const P& p) { return p.x - x0; });
    cut([x1](const P& p) { return x1 - p.x; });
    cut([y0](const P& p) { return p.y - y0; });
    cut([y1](const P& p) { return y1 - p.y; });
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const P& p = poly[i];
        const P& q = poly[(i + 1) % n];
        area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::fabs(area) * 0.5;
}

// The vertex a fraction t of the way from a to b: position, texture coordinate and colour alike.
SDL_Vertex lerpVertex(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    SDL_Vertex r;
    r.position = SDL_FPoint{a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t};
    r.tex_coord = SDL_FPoint{a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t,
                             a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t};
    auto mix = [t](Uint8 p, Uint8 q) { return static_cast<Uint8>(std::lround(p + (q - p) * t)); };
    r.color = SDL_Color{mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                        mix(a.color.a, b.color.a)};
    return r;
}

// Cuts a quad to the part of its picture the texture's pixels hold (held, as fractions of the
// whole picture) and maps its coordinates onto those pixels. Sprites map the picture onto
// their quad axis to axis (u along one edge, v along the other): the cut is then exact, and
// what is left out held only clear pixels. Any other mapping only has its coordinates
// mapped (held to the copy's edges). False when nothing of the quad is left.
bool cutToHeldPart(SDL_Vertex v[4], float u0, float v0, float u1, float v1) {
    const float tol = 1e-6f;
    const float dua = v[1].tex_coord.x - v[0].tex_coord.x, dva = v[1].tex_coord.y - v[0].tex_coord.y;
    const float dub = v[3].tex_coord.x - v[0].tex_coord.x, dvb = v[3].tex_coord.y - v[0].tex_coord.y;
    const bool closes = std::fabs(v[0].tex_coord.x + v[2].tex_coord.x - v[1].tex_coord.x - v[3].tex_coord.x) < 1e-4f &&
                        std::fabs(v[0].tex_coord.y + v[2].tex_coord.y - v[1].tex_coord.y - v[3].tex_coord.y) < 1e-4f;
    // Parameter range along an edge over which a coordinate stays within [lo, hi].
    auto range = [](float start, float delta, float lo, float hi, float& a, float& b) {
        const float s1 = (lo - start) / delta, s2 = (hi - start) / delta;
        a = std::max(0.f, std::min(s1, s2));
        b = std::min(1.f, std::max(s1, s2));
        return a < b;
    };
    float sa = 0, sb = 1, ta = 0, tb = 1; // s along corner 0 -> 1, t along corner 0 -> 3
    bool cut = false;
    if (closes && std::fabs(dub) < tol && std::fabs(dva) < tol && std::fabs(dua) > tol && std::fabs(dvb) > tol) {
        if (!range(v[0].tex_coord.x, dua, u0, u1, sa, sb) || !range(v[0].tex_coord.y, dvb, v0, v1, ta, tb)) return false;
        cut = true;
    } else if (closes && std::fabs(dua) < tol && std::fabs(dvb) < tol && std::fabs(dva) > tol && std::fabs(dub) > tol) {
        if (!range(v[0].tex_coord.y, dva, v0, v1, sa, sb) || !range(v[0].tex_coord.x, dub, u0, u1, ta, tb)) return false;
        cut = true;
    }
    if (cut && (sa > 0.f || sb < 1.f || ta > 0.f || tb < 1.f)) {
        const SDL_Vertex q[4] = {v[0], v[1], v[2], v[3]};
        auto at = [&](float s, float t) { return lerpVertex(lerpVertex(q[0], q[1], s), lerpVertex(q[3], q[2], s), t); };
        v[0] = at(sa, ta);
        v[1] = at(sb, ta);
        v[2] = at(sb, tb);
        v[3] = at(sa, tb);
    }
    // Held to 0..1: SDL refuses a whole batch for a coordinate a rounding error outside.
    for (int i = 0; i < 4; ++i) {
        v[i].tex_coord.x = std::clamp((v[i].tex_coord.x - u0) / (u1 - u0), 0.f, 1.f);
        v[i].tex_coord.y = std::clamp((v[i].tex_coord.y - v0) / (v1 - v0), 0.f, 1.f);
    }
    return true;
}

} // namespace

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
    m.pixels = 0;
    {
        const Vec2 offset = view.getFrameOffset();
        const Size frame = view.getFrameSize();
        m.frameX0 = offset.x;
        m.frameY0 = offset.y;
        m.frameX1 = offset.x + frame.width;
        m.frameY1 = offset.y + frame.height;
    }
    m.software = false;
    if (target) {
        SDL_RendererInfo info;
        m.software = SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        SDL_RenderSetClipRect(target, nullptr);
        SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
        SDL_RenderClear(target);
        // A letterboxed frame: the bars stay black, whatever overflows the frame is cut.
        const Vec2 offset = view.getFrameOffset();
        if (offset.x != 0.f || offset.y != 0.f) {
            const Size frame = view.getFrameSize();
            SDL_Rect clip{static_cast<int>(std::lround(offset.x)), static_cast<int>(std::lround(offset.y)),
                          static_cast<int>(std::lround(frame.width)), static_cast<int>(std::lround(frame.height))};
            SDL_RenderSetClipRect(target, &clip);
        }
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
    if (texture) {
        const PixelBox held = texture->getHeldBox();
        const int pw = texture->getPixelsWide(), ph = texture->getPixelsHigh();
        const float fw = static_cast<float>(pw), fh = static_cast<float>(ph);
        if (!(held == PixelBox{0, 0, pw, ph}) &&
            !cutToHeldPart(out, held.x / fw, held.y / fh, (held.x + held.w) / fw, (held.y + held.h) / fh))
            return;
    }
    if (m.software && m.target && drawRectangle(texture, out, blend)) return;
    m.pixels += areaInFrame(out, m.frameX0, m.frameY0, m.frameX1, m.frameY1);
    if (!m.vertices.empty() && (texture != m.batchTexture || blend != m.batchBlend)) m.flush();
    m.batchTexture = texture;
    m.batchBlend = blend;
    for (int i = 0; i < 4; ++i)
        if (corners[i].color.a != 255) m.batchOpaque = false;
    int pieces = m.software ? piecesPerSide(texture, out) : 1;
    if (pieces == 1) {
        batchQuad(texture, out, blend);
    } else {
        // Bilinear grid over the quad: exact for parallelograms, positions, texture coordinates
        // and colours all interpolated alike.
        auto at = [&](int i, int j) { // i along v0->v1, j along v0->v3
            float s = static_cast<float>(i) / pieces, t = static_cast<float>(j) / pieces;
            return lerpVertex(lerpVertex(out[0], out[1], s), lerpVertex(out[3], out[2], s), t);
        };
        for (int j = 0; j < pieces; ++j)
            for (int i = 0; i < pieces; ++i) {
                const SDL_Vertex piece[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                batchQuad(texture, piece, blend);
            }
    }
    ++m.quads;
}

void Renderer::batchQuad(Texture*, const SDL_Vertex v[4], Blend) {
    Impl& m = *impl_;
    int base = static_cast<int>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), v, v + 4);
    const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    m.indices.insert(m.indices.end(), idx, idx + 6);
}

bool Renderer::drawRectangle(Texture* texture, const SDL_Vertex v[4], Blend blend) {
    // Software triangles cost far more per pixel than SDL's blitters, and (SDL 2.26) map the
    // texture wrongly on large triangles, so a rectangle of one colour -- upright or turned,
    // scaled per axis, flipped -- is drawn as a copy (turned by SDL) or a filled rectangle,
    // after the pending batch.
    Impl& m = *impl_;
    for (int i = 1; i < 4; ++i)
        if (v[i].color.r != v[0].color.r || v[i].color.g != v[0].color.g || v[i].color.b != v[0].color.b ||
            v[i].color.a != v[0].color.a)
            return false;
    // Edges from corner 0: a to corner 1, b to corner 3; corner 2 must close the parallelogram
    // and the edges must be square to each other.
    const float ax = v[1].position.x - v[0].position.x, ay = v[1].position.y - v[0].position.y;
    const float bx = v[3].position.x - v[0].position.x, by = v[3].position.y - v[0].position.y;
    const float la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la < 0.01f || lb < 0.01f) return false;
    if (std::fabs(v[0].position.x + v[2].position.x - v[1].position.x - v[3].position.x) > 0.02f ||
        std::fabs(v[0].position.y + v[2].position.y - v[1].position.y - v[3].position.y) > 0.02f)
        return false;
    if (std::fabs(ax * bx + ay * by) > 1e-4f * la * lb) return false;

    const bool upright = (std::fabs(ay) < 0.01f && std::fabs(bx) < 0.01f) || (std::fabs(ax) < 0.01f && std::fabs(by) < 0.01f);
    if (!texture) {
        if (!upright) return false; // a turned solid rectangle stays a triangle pair
        m.flush();
        float x0 = std::min({v[0].position.x, v[1].position.x, v[2].position.x});
        float x1 = std::max({v[0].position.x, v[1].position.x, v[2].position.x});
        float y0 = std::min({v[0].position.y, v[1].position.y, v[2].position.y});
        float y1 = std::max({v[0].position.y, v[1].position.y, v[2].position.y});
        SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
        const SDL_Color& c = v[0].color;
        SDL_BlendMode mode = blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (blend == Blend::Alpha && c.a == 255) mode = SDL_BLENDMODE_NONE;
        SDL_SetRenderDrawBlendMode(m.target, mode);
        SDL_SetRenderDrawColor(m.target, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(m.target, &dst);
        m.pixels += areaInFrame(v, m.frameX0, m.frameY0, m.frameX1, m.frameY1);
        ++m.batches;
        ++m.quads;
        return true;
    }

    // The texture must lie on the rectangle axis to axis: u changes along one edge only and v
    // along the other.
    const float tolUv = 1e-4f;
    const float dua = v[1].tex_coord.x - v[0].tex_coord.x, dva = v[1].tex_coord.y - v[0].tex_coord.y;
    const float dub = v[3].tex_coord.x - v[0].tex_coord.x, dvb = v[3].tex_coord.y - v[0].tex_coord.y;
    if (std::fabs(v[0].tex_coord.x + v[2].tex_coord.x - v[1].tex_coord.x - v[3].tex_coord.x) > tolUv ||
        std::fabs(v[0].tex_coord.y + v[2].tex_coord.y - v[1].tex_coord.y - v[3].tex_coord.y) > tolUv)
        return false;
    // Screen directions of growing u and v, and the rectangle's size along them.
    float ux, uy, vx, vy, w, h, du, dv;
    if (std::fabs(dub) < tolUv && std::fabs(dva) < tolUv) {
        du = dua; dv = dvb;
        ux = ax; uy = ay; w = la;
        vx = bx; vy = by; h = lb;
    } else if (std::fabs(dua) < tolUv && std::fabs(dvb) < tolUv) {
        du = dub; dv = dva;
        ux = bx; uy = by; w = lb;
        vx = ax; vy = ay; h = la;
    } else {
        return false;
    }
    if (std::fabs(du) < tolUv || std::fabs(dv) < tolUv) return false;
    if (du < 0) { ux = -ux; uy = -uy; }
    if (dv < 0) { vx = -vx; vy = -vy; }

    SDL_Texture* tex = texture->textureFor(m.target);
    if (!tex) return true; // nothing drawable; dropped like in a batch
    // The copy's own size: a fitted picture's copy has fewer pixels than the picture.
    int copyW = 0, copyH = 0;
    if (SDL_QueryTexture(tex, nullptr, nullptr, &copyW, &copyH) != 0) return true;
    const float tw = static_cast<float>(copyW), th = static_cast<float>(copyH);
    const float uMin = std::min(v[0].tex_coord.x, v[2].tex_coord.x), uMax = std::max(v[0].tex_coord.x, v[2].tex_coord.x);
    const float vMin = std::min(v[0].tex_coord.y, v[2].tex_coord.y), vMax = std::max(v[0].tex_coord.y, v[2].tex_coord.y);
    SDL_Rect src{static_cast<int>(std::lround(uMin * tw)), static_cast<int>(std::lround(vMin * th)), 0, 0};
    src.w = static_cast<int>(std::lround(uMax * tw)) - src.x;
    src.h = static_cast<int>(std::lround(vMax * th)) - src.y;
    if (src.w <= 0 || src.h <= 0) return true;

    // SDL turns the copy clockwise (y down) about its centre: the copy's right edge points
    // along u and its down edge along v, or, for a mirrored rectangle, its right edge against
    // u (horizontal flip).
    int flip = (ux * vy - uy * vx) < 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    double angle = std::atan2(-static_cast<double>(vx), static_cast<double>(vy)) * (180.0 / 3.14159265358979323846);
    if (angle < 0) angle += 360.0;
    // Quarter turns are snapped so SDL takes its exact paths; a half turn is two flips of a
    // plain copy.
    double quarter = std::round(angle / 90.0);
    if (std::fabs(angle - quarter * 90.0) < 1e-3) angle = std::fmod(quarter * 90.0, 360.0);
    if (angle == 180.0) {
        angle = 0.0;
        flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
    }

    m.flush();
    const float cx = (v[0].position.x + v[2].position.x) * 0.5f, cy = (v[0].position.y + v[2].position.y) * 0.5f;
    SDL_FRect dst;
    if (angle == 0.0) {
        dst = SDL_FRect{cx - w * 0.5f, cy - h * 0.5f, w, h};
    } else {
        // The software renderer truncates a turned copy's rectangle to whole pixels: round it
        // here so it stays centred.
        float rw = std::max(1.f, std::round(w)), rh = std::max(1.f, std::round(h));
        dst = SDL_FRect{std::floor(cx - rw * 0.5f + 0.5f), std::floor(cy - rh * 0.5f + 0.5f), rw, rh};
    }
    const SDL_Color& c = v[0].color;
    SDL_BlendMode mode = blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    // Opaque upright copies need no blending; a turned copy has transparent corners around it.
    if (blend == Blend::Alpha && c.a == 255 && texture->isOpaque() && angle == 0.0) mode = SDL_BLENDMODE_NONE;
    SDL_SetTextureBlendMode(tex, mode);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    const SDL_FPoint centre{dst.w * 0.5f, dst.h * 0.5f};
    SDL_RenderCopyExF(m.target, tex, &src, &dst, angle, &centre, static_cast<SDL_RendererFlip>(flip));
    if (angle == 0.0) {
        m.pixels += areaInFrame(v, m.frameX0, m.frameY0, m.frameX1, m.frameY1);
    } else {
        // SDL scales the picture to the copy's size, then turns it into a new picture of the
        // turned copy's bounding box, and only then cuts that to the frame.
        const double a = angle * (3.14159265358979323846 / 180.0);
        const double bw = std::fabs(dst.w * std::cos(a)) + std::fabs(dst.h * std::sin(a));
        const double bh = std::fabs(dst.w * std::sin(a)) + std::fabs(dst.h * std::cos(a));
        m.pixels += bw * bh;
    }
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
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
    m.lastPixels = m.pixels;
    m.batchTexture = nullptr;
}

float Renderer::getPixelScale() const { return impl_->sx > impl_->sy ? impl_->sx : impl_->sy; }
size_t Renderer::getQuadCount() const { return impl_->lastQuads; }
size_t Renderer::getBatchCount() const { return impl_->lastBatches; }
size_t Renderer::getFrameQuadCount() const { return impl_->quads; }
double Renderer::getPixelsDrawn() const { return impl_->lastPixels; }
double Renderer::getFramePixels() const {
    return static_cast<double>(impl_->frameX1 - impl_->frameX0) * (impl_->frameY1 - impl_->frameY0);
}
size_t Renderer::getFrameBatchCount() const { return impl_->batches + (impl_->vertices.empty() ? 0 : 1); }

} // namespace eng
