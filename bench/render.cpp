// Drawing costs on SDL's software renderer (the headless backend).
//   BM_EngineFrame vs BM_DirectSdlFrame: the same quads through the engine (visit, transforms,
//   batches, then SDL) and straight into SDL; BM_EngineShareOnly is the engine's part alone.
//   BM_GameLikeFrame: 480 x 720, full-screen background, 60 sprites, 10 labels.
//   BM_UnchangedLabel / BM_CachedTextureLookup: costs that must stay near zero.
#include <benchmark/benchmark.h>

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

void BM_DirectSdlFrame(benchmark::State& state) {
    Setup s;
    // The tree serves only as a source of transforms and sizes; the timed loop never visits it.
    eng::RefPtr<eng::Node> root(spriteTree());
    // The very vertices the engine makes, precomputed, handed to SDL in one call per frame.
    eng::Texture* tex = eng::TextureCache::getInstance().addImage("fish.png");
    SDL_Renderer* r = s.surface->getSDLRenderer();
    // An SDL texture belongs to one renderer, so it has to be requested for the renderer that
    // draws it.
    SDL_Texture* sdlTex = tex->textureFor(r);
    // SDL_RenderGeometry takes its blend mode from the texture, and the transparent rim of the
    // picture needs alpha blending.
    SDL_SetTextureBlendMode(sdlTex, SDL_BLENDMODE_BLEND);
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    // The horizontal factor serves both axes because Setup makes them equal.
    const float scale = s.view->getScaleX();
    const eng::Vec2 o = s.view->designToPixel(eng::Vec2());
    for (int i = 0; i < kSprites; ++i) {
        // Undoes the grouping of spriteTree: sprite 47 is child 7 of group 2.
        eng::Node* sprite = root->getChildren()[i / 20]->getChildren()[i % 20];
        eng::AffineTransform w = sprite->getNodeToWorldTransform();
        eng::Size cs = sprite->getContentSize();
        const eng::Vec2 c[4] = {{0, 0}, {cs.width, 0}, {cs.width, cs.height}, {0, cs.height}};
        // The corners run from bottom left counter-clockwise in y-up coordinates, while v = 0 is
        // the top row of the picture, so the bottom corners take v = 1.
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        int base = static_cast<int>(verts.size());
        for (int k = 0; k < 4; ++k) {
            // World y grows upwards and SDL's y downwards, hence the subtraction below. At scale
            // 1.5 the world point (20, 20) lies 30 pixels right of the origin's pixel and 30 above
            // it.
            eng::Vec2 p = w.apply(c[k]);
            verts.push_back(SDL_Vertex{{o.x + p.x * scale, o.y - p.y * scale}, {255, 255, 255, 255}, {uv[k][0], uv[k][1]}});
        }
        // Two triangles share the diagonal from corner 0 to corner 2. Sprite 1 has base 4 and adds
        // 4, 5, 6, 4, 6, 7; all 200 sprites make 800 vertices and 1,200 indices.
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderGeometry(r, sdlTex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                           static_cast<int>(idx.size()));
        SDL_RenderFlush(r);
    }
    eng::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_DirectSdlFrame)->Unit(benchmark::kMicrosecond);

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
