// Drawing costs on SDL's software renderer (the headless backend).
//   BM_EngineFrame vs BM_DirectSdlFrame: 200 turned, scaled sprites through the engine (visit,
//   transforms, then SDL) and as the same SDL calls made by hand (one turned copy each, with
//   the same texture state calls); BM_EngineShareOnly is the engine's part alone.
//   BM_EngineSkewedFrame vs BM_DirectSdlSkewedFrame: 200 parallelograms, which the engine
//   batches into one SDL_RenderGeometry call, against that one call. Both pairs check once
//   that the two ways draw the very same pixels.
//   BM_GameLikeFrame: 480 x 720, full-screen background, 60 sprites, 10 labels.
//   BM_UnchangedLabel / BM_CachedTextureLookup: costs that must stay near zero.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#include "engine/render/sdl/SdlOffscreenSurface.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int kWidth = 480, kHeight = 720;
constexpr int kSprites = 200;

// The static local makes the pictures on the first call only; later calls return the same path.
// The directory name is fixed, so a new process writes over the pictures of an earlier one.
std::string resourceDir() {
    static std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "yk-bench-render-2").string();
        std::filesystem::create_directories(d);
        auto png = [&](const char* name, int w, int h, Uint8 r, Uint8 g, Uint8 b, bool rimmed) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
            // A transparent rim, as real pictures have.
            SDL_Rect rim{0, 0, w, 2};
            // SDL_FillRect overwrites pixels instead of blending, so the top two rows end up with
            // alpha 0. Without the rim the whole picture keeps alpha 255.
            if (rimmed) SDL_FillRect(s, &rim, SDL_MapRGBA(s->format, 0, 0, 0, 0));
            IMG_SavePNG(s, (d + "/" + name).c_str());
            SDL_FreeSurface(s);
        };
        png("bg.png", 640, 960, 90, 160, 220, false); // backgrounds are opaque
        png("fish.png", 64, 48, 230, 120, 40, true);
        png("cloud.png", 96, 64, 250, 250, 250, true);
        return d;
    }();
    return dir;
}

// Members are destroyed in reverse order, so the renderer and the view go before the surface that
// owns the SDL renderer. Benchmarks declare their Setup before their nodes for the same reason:
// the nodes are then released first.
struct Setup {
    std::unique_ptr<eng::SdlOffscreenSurface> surface;
    eng::RefPtr<eng::View> view;
    eng::Renderer renderer;

    Setup() {
        // Must come before any sprite is created, because the benchmarks name their pictures
        // without a path.
        eng::FileUtils::getInstance().setResourceRoot(resourceDir());
        eng::Director::getInstance().setContentScaleFactor(2.f);
        surface.reset(eng::SdlOffscreenSurface::create(kWidth, kHeight));
        view = eng::View::create("bench");
        view->setFrameSize(kWidth, kHeight);
        // Both axes scale by the same factor, 480 / 320 = 720 / 480 = 1.5, so NoBorder crops
        // nothing.
        view->setDesignResolutionSize(320, 480, eng::ResolutionPolicy::NoBorder);
    }
};

// kSprites sprites of one picture in a two-level tree, some scaled and turned.
eng::Node* spriteTree() {
    eng::Node* root = eng::Node::create();
    eng::Node* group = nullptr;
    for (int i = 0; i < kSprites; ++i) {
        // Starts a new group at every twentieth sprite, giving 10 groups of 20. BM_DirectSdlFrame
        // finds sprites by this layout, so the two must change together.
        if (i % 20 == 0) {
            group = eng::Node::create();
            group->setPosition(static_cast<float>(i % 7), static_cast<float>(i % 5));
            root->addChild(group);
        }
        eng::Sprite* s = eng::Sprite::create("fish.png");
        // The multipliers scatter the sprites without random numbers, so every run draws the same
        // picture. Sprite 10 gets x = 20 + 370 % 280 = 110 and y = 20 + 530 % 440 = 110, before
        // its group's offset.
        s->setPosition(20.f + (i * 37) % 280, 20.f + (i * 53) % 440);
        s->setRotation(static_cast<float>((i * 13) % 30));
        s->setScale(0.8f + (i % 3) * 0.1f);
        group->addChild(s);
    }
    return root;
}

void BM_EngineFrame(benchmark::State& state) {
    Setup s;
    // The RefPtr keeps the tree alive when the pool is drained at the end; the children live
    // through their parents.
    eng::RefPtr<eng::Node> root(spriteTree());
    for (auto _ : state) {
        s.renderer.beginFrame(s.surface->getSDLRenderer(), *s.view);
        root->visit(s.renderer, eng::AffineTransform::identity(), 1.f);
        s.renderer.endFrame();
        // SDL may queue draw commands, so the flush makes their execution fall inside the timed
        // iteration.
        SDL_RenderFlush(s.surface->getSDLRenderer());
    }
    state.counters["quads"] = static_cast<double>(s.renderer.getQuadCount());
    // The loop never goes through Director::step, so the pool is emptied by hand before the next
    // benchmark.
    eng::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_EngineShareOnly(benchmark::State& state) {
    Setup s;
    eng::RefPtr<eng::Node> root(spriteTree());
    // Same tree and same visit as BM_EngineFrame, so the difference between the two times is the
    // part spent in SDL. There is no SDL renderer to flush here.
    for (auto _ : state) {
        s.renderer.beginFrame(nullptr, *s.view); // no target: everything but SDL's drawing
        root->visit(s.renderer, eng::AffineTransform::identity(), 1.f);
        s.renderer.endFrame();
    }
    eng::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_EngineShareOnly)->Unit(benchmark::kMicrosecond);

// What a hand-written SDL program calls to draw one turned, scaled sprite on the software
// renderer, the very calls the engine makes for it: a copy turned about its centre.
struct TurnedCopy {
    SDL_Rect src;
    SDL_FRect dst;
    double angle;
    SDL_RendererFlip flip;
};

// The sprite's four corners in pixels (bottom-left, bottom-right, top-right, top-left), as the
// engine maps them: design points through the sprite's world transform and the view.
void cornersOf(const eng::Node* sprite, const Setup& s, SDL_FPoint out[4]) {
    const eng::AffineTransform w = sprite->getNodeToWorldTransform();
    const eng::Size cs = sprite->getContentSize();
    const eng::Vec2 c[4] = {{0, 0}, {cs.width, 0}, {cs.width, cs.height}, {0, cs.height}};
    const float scale = s.view->getScaleX();
    const eng::Vec2 o = s.view->designToPixel(eng::Vec2());
    for (int k = 0; k < 4; ++k) {
        const eng::Vec2 p = w.apply(c[k]);
        out[k] = SDL_FPoint{o.x + p.x * scale, o.y - p.y * scale};
    }
}

// The copy of a whole picture onto a turned rectangle: centre, size, angle and mirror from its
// corners, with the rounding SDL's software copy needs for turned rectangles.
TurnedCopy turnedCopyOf(const SDL_FPoint v[4], int texW, int texH) {
    const float ax = v[1].x - v[0].x, ay = v[1].y - v[0].y; // along the picture's width
    const float bx = v[3].x - v[0].x, by = v[3].y - v[0].y; // along its height, upwards
    const float w = std::hypot(ax, ay), h = std::hypot(bx, by);
    // The picture's rows run downwards: against b.
    const float vx = -bx, vy = -by;
    int flip = (ax * vy - ay * vx) < 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    double angle = std::atan2(-static_cast<double>(vx), static_cast<double>(vy)) * (180.0 / 3.14159265358979323846);
    if (angle < 0) angle += 360.0;
    const double quarter = std::round(angle / 90.0);
    if (std::fabs(angle - quarter * 90.0) < 1e-3) angle = std::fmod(quarter * 90.0, 360.0);
    if (angle == 180.0) {
        angle = 0.0;
        flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
    }
    const float cx = (v[0].x + v[2].x) * 0.5f, cy = (v[0].y + v[2].y) * 0.5f;
    TurnedCopy c;
    c.src = SDL_Rect{0, 0, texW, texH};
    if (angle == 0.0) {
        c.dst = SDL_FRect{cx - w * 0.5f, cy - h * 0.5f, w, h};
    } else {
        const float rw = std::max(1.f, std::round(w)), rh = std::max(1.f, std::round(h));
        c.dst = SDL_FRect{std::floor(cx - rw * 0.5f + 0.5f), std::floor(cy - rh * 0.5f + 0.5f), rw, rh};
    }
    c.angle = angle;
    c.flip = static_cast<SDL_RendererFlip>(flip);
    return c;
}

// The frame as SDL calls alone: clear, then per sprite the texture's blend mode, colour and
// alpha, the turned copy and the colour put back: the very calls the engine makes.
void drawDirect(SDL_Renderer* r, SDL_Texture* tex, const std::vector<TurnedCopy>& copies) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const TurnedCopy& c : copies) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        const SDL_FPoint centre{c.dst.w * 0.5f, c.dst.h * 0.5f};
        SDL_RenderCopyExF(r, tex, &c.src, &c.dst, c.angle, &centre, c.flip);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    SDL_RenderFlush(r);
}

std::vector<Uint8> framePixels(const eng::SdlOffscreenSurface& surface) {
    const SDL_Surface* f = surface.getSurface();
    const auto* p = static_cast<const Uint8*>(f->pixels);
    return std::vector<Uint8>(p, p + static_cast<size_t>(f->pitch) * f->h);
}

void BM_DirectSdlFrame(benchmark::State& state) {
    Setup s;
    eng::RefPtr<eng::Node> root(spriteTree());
    eng::Texture* tex = eng::TextureCache::getInstance().addImage("fish.png");
    SDL_Renderer* r = s.surface->getSDLRenderer();
    SDL_Texture* sdlTex = tex->textureFor(r);
    std::vector<TurnedCopy> copies;
    for (int i = 0; i < kSprites; ++i) {
        SDL_FPoint v[4];
        cornersOf(root->getChildren()[i / 20]->getChildren()[i % 20], s, v);
        copies.push_back(turnedCopyOf(v, tex->getPixelsWide(), tex->getPixelsHigh()));
    }
    // Like for like: both ways must give the very same pixels.
    s.renderer.beginFrame(r, *s.view);
    root->visit(s.renderer, eng::AffineTransform::identity(), 1.f);
    s.renderer.endFrame();
    SDL_RenderFlush(r);
    const std::vector<Uint8> engineFrame = framePixels(*s.surface);
    drawDirect(r, sdlTex, copies);
    if (framePixels(*s.surface) != engineFrame) {
        state.SkipWithError("the direct SDL calls draw another picture than the engine");
        return;
    }
    for (auto _ : state) drawDirect(r, sdlTex, copies);
    state.counters["copies"] = static_cast<double>(copies.size());
    eng::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_DirectSdlFrame)->Unit(benchmark::kMicrosecond);

// A parallelogram of one picture: no rectangle, so the engine batches it into triangles.
class SkewedQuad : public eng::Node {
public:
    static SkewedQuad* create(eng::Texture* texture, float x, float y) {
        auto* q = new SkewedQuad();
        q->init();
        q->texture_ = texture;
        q->setPosition(x, y);
        return static_cast<SkewedQuad*>(q->autorelease());
    }
    void draw(eng::Renderer& renderer, const eng::AffineTransform& world, float) override {
        const eng::Vec2 p[4] = {{0, 0}, {24, 0}, {30, 18}, {6, 18}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        eng::QuadVertex q[4];
        for (int i = 0; i < 4; ++i) {
            q[i].position = world.apply(p[i]);
            q[i].u = uv[i][0];
            q[i].v = uv[i][1];
            q[i].color = eng::Color4B(255, 255, 255, 255);
        }
        renderer.addQuad(texture_, q);
    }

private:
    eng::Texture* texture_ = nullptr;
};

eng::Node* skewedTree(eng::Texture* texture) {
    eng::Node* root = eng::Node::create();
    for (int i = 0; i < kSprites; ++i)
        root->addChild(SkewedQuad::create(texture, 10.f + (i * 37) % 280, 10.f + (i * 53) % 440));
    return root;
}

void BM_EngineSkewedFrame(benchmark::State& state) {
    Setup s;
    eng::Texture* tex = eng::TextureCache::getInstance().addImage("fish.png");
    eng::RefPtr<eng::Node> root(skewedTree(tex));
    for (auto _ : state) {
        s.renderer.beginFrame(s.surface->getSDLRenderer(), *s.view);
        root->visit(s.renderer, eng::AffineTransform::identity(), 1.f);
        s.renderer.endFrame();
        SDL_RenderFlush(s.surface->getSDLRenderer());
    }
    state.counters["batches"] = static_cast<double>(s.renderer.getBatchCount());
    eng::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_EngineSkewedFrame)->Unit(benchmark::kMicrosecond);

// The same parallelograms as one SDL_RenderGeometry call, the one the engine's batch makes.
void BM_DirectSdlSkewedFrame(benchmark::State& state) {
    Setup s;
    eng::Texture* tex = eng::TextureCache::getInstance().addImage("fish.png");
    eng::RefPtr<eng::Node> root(skewedTree(tex));
    SDL_Renderer* r = s.surface->getSDLRenderer();
    SDL_Texture* sdlTex = tex->textureFor(r);
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    const float scale = s.view->getScaleX();
    const eng::Vec2 o = s.view->designToPixel(eng::Vec2());
    for (eng::Node* quad : root->getChildren()) {
        const eng::AffineTransform w = quad->getNodeToWorldTransform();
        const eng::Vec2 p[4] = {{0, 0}, {24, 0}, {30, 18}, {6, 18}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        const int base = static_cast<int>(verts.size());
        for (int k = 0; k < 4; ++k) {
            const eng::Vec2 q = w.apply(p[k]);
            verts.push_back(SDL_Vertex{{o.x + q.x * scale, o.y - q.y * scale}, {255, 255, 255, 255}, {uv[k][0], uv[k][1]}});
        }
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    }
    auto draw = [&] {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_SetTextureBlendMode(sdlTex, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(r, sdlTex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                           static_cast<int>(idx.size()));
        SDL_RenderFlush(r);
    };
    s.renderer.beginFrame(r, *s.view);
    root->visit(s.renderer, eng::AffineTransform::identity(), 1.f);
    s.renderer.endFrame();
    SDL_RenderFlush(r);
    const std::vector<Uint8> engineFrame = framePixels(*s.surface);
    draw();
    if (framePixels(*s.surface) != engineFrame) {
        state.SkipWithError("the direct SDL call draws another picture than the engine");
        return;
    }
    for (auto _ : state) draw();
    eng::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_DirectSdlSkewedFrame)->Unit(benchmark::kMicrosecond);

void BM_GameLikeFrame(benchmark::State& state) {
    Setup s;
    eng::RefPtr<eng::Node> root(eng::Node::create());
    eng::Sprite* bg = eng::Sprite::create("bg.png");
    bg->setPosition(160, 240);
    // Added before the other nodes so that it is drawn beneath them.
    root->addChild(bg);
    for (int i = 0; i < 60; ++i) {
        // One cloud is followed by three fish, so the picture changes repeatedly along the drawing
        // order, unlike in the single-picture tree.
        eng::Sprite* sp = eng::Sprite::create(i % 4 == 0 ? "cloud.png" : "fish.png");
        sp->setPosition(20.f + (i * 37) % 280, 20.f + (i * 53) % 440);
        root->addChild(sp);
    }
    std::vector<eng::Label*> labels;
    for (int i = 0; i < 10; ++i) {
        // No two labels have the same text and size: the sizes run from 15 to 24, and only the
        // first label has Japanese text.
        eng::Label* l = eng::Label::createWithSystemFont(i == 0 ? "その調子だにゃ!" : std::to_string(i) + "/10",
                                                         "Droid Sans", 15.f + i);
        l->setPosition(160, 40.f + i * 40);
        root->addChild(l);
        // These are plain pointers, valid for as long as root holds the labels.
        labels.push_back(l);
    }
    for (auto _ : state) {
        s.renderer.beginFrame(s.surface->getSDLRenderer(), *s.view);
        root->visit(s.renderer, eng::AffineTransform::identity(), 1.f);
        s.renderer.endFrame();
        SDL_RenderFlush(s.surface->getSDLRenderer());
    }
    // A total that grows with the number of iterations would mean that unchanged text is being
    // rasterised again.
    unsigned rasters = 0;
    for (auto* l : labels) rasters += l->getRasterCount();
    state.counters["label_rasters"] = rasters;
    state.counters["batches"] = static_cast<double>(s.renderer.getBatchCount());
    eng::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_GameLikeFrame)->Unit(benchmark::kMillisecond);

// The full-screen opaque background alone: the floor of any game frame.
void BM_BackgroundOnly(benchmark::State& state) {
    Setup s;
    eng::RefPtr<eng::Sprite> bg(eng::Sprite::create("bg.png"));
    // The centre of the 320 by 480 design area.
    bg->setPosition(160, 240);
    for (auto _ : state) {
        s.renderer.beginFrame(s.surface->getSDLRenderer(), *s.view);
        bg->visit(s.renderer, eng::AffineTransform::identity(), 1.f);
        s.renderer.endFrame();
        SDL_RenderFlush(s.surface->getSDLRenderer());
    }
    eng::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_BackgroundOnly)->Unit(benchmark::kMillisecond);

void BM_UnchangedLabel(benchmark::State& state) {
    Setup s;
    eng::RefPtr<eng::Label> label(eng::Label::createWithSystemFont("3/10", "Droid Sans", 15));
    label->setPosition(100, 100);
    for (auto _ : state) {
        // Sets the text it already has, so the rasters counter shows whether an equal string
        // causes new work.
        label->setString("3/10");
        s.renderer.beginFrame(nullptr, *s.view);
        label->visit(s.renderer, eng::AffineTransform::identity(), 1.f);
        s.renderer.endFrame();
    }
    state.counters["rasters"] = label->getRasterCount();
    eng::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_UnchangedLabel)->Unit(benchmark::kNanosecond);

void BM_CachedTextureLookup(benchmark::State& state) {
    Setup s;
    eng::FileUtils::getInstance().setSearchPaths({"item", "data", "anime", "anime2", "images", "link", "util"});
    // Loads the picture before timing, so the loop asks only for a name that has already been
    // requested.
    eng::TextureCache::getInstance().addImage("fish.png");
    for (auto _ : state) benchmark::DoNotOptimize(eng::TextureCache::getInstance().addImage("fish.png"));
    // FileUtils is shared by the whole process, so the search paths are cleared for the benchmarks
    // that follow.
    eng::FileUtils::getInstance().setSearchPaths({});
}
BENCHMARK(BM_CachedTextureLookup)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
