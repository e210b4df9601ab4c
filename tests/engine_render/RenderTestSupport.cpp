/*
 * Gives the rendering tests a throwaway resource folder and a way to inspect drawn pixels. Tests
 * write pictures and plists under root_, build a node tree, call drawFrame and then read colours
 * back. The offscreen surface stays in surface_ after the frame, which is what lets pixel work.
 * FileUtils, Director and both caches are singletons shared between tests, so SetUp resets them
 * before each one.
 */
#include "RenderTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#include "engine/render/sdl/SdlOffscreenSurface.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrameCache.h"

namespace rendertest {

void RenderTest::SetUp() {
    char tmpl[] = "/tmp/yk-render-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so tmpl must be a writable array and is copied to
    // root_ only afterwards.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    eng::FileUtils::getInstance().setResourceRoot(root_);
    eng::FileUtils::getInstance().setSearchPaths({});
    eng::Director::getInstance().setContentScaleFactor(2.f);
    eng::TextureCache::getInstance().removeAll();
    eng::SpriteFrameCache::getInstance().removeAll();
    log_ = std::make_shared<eng::MemoryLogSink>();
    eng::Log::addSink(log_);
}

void RenderTest::TearDown() {
    eng::Log::removeSink(log_);
    eng::SpriteFrameCache::getInstance().removeAll();
    eng::TextureCache::getInstance().removeAll();
    surface_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string RenderTest::writePng(const std::string& name, int w, int h, eng::Color4B top, eng::Color4B bottom) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // With an odd height the lower half takes the extra row: h = 5 gives 2 rows above and 3 below.
    SDL_Rect upper{0, 0, w, h / 2}, lower{0, h / 2, w, h - h / 2};
    SDL_FillRect(s, &upper, SDL_MapRGBA(s->format, top.r, top.g, top.b, top.a));
    SDL_FillRect(s, &lower, SDL_MapRGBA(s->format, bottom.r, bottom.g, bottom.b, bottom.a));
    std::string path = root_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
    return path;
}

std::string RenderTest::writeFile(const std::string& name, const std::string& bytes) {
    std::string path = root_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void RenderTest::drawFrame(eng::Node* root, int widthPx, int heightPx) {
    surface_.reset(eng::SdlOffscreenSurface::create(widthPx, heightPx));
    ASSERT_TRUE(surface_);
    eng::View* view = eng::View::create("test");
    view->retain();
    view->setFrameSize(static_cast<float>(widthPx), static_cast<float>(heightPx));
    // The design size is fixed, so the frame size sets the scale: 640 x 960 gives 2 pixels a
    // point, 320 x 480 gives 1.
    view->setDesignResolutionSize(320, 480, eng::ResolutionPolicy::NoBorder);
    eng::Renderer renderer;
    renderer.beginFrame(surface_->getSDLRenderer(), *view);
    root->visit(renderer, eng::AffineTransform::identity(), 1.f);
    renderer.endFrame();
    view->release();
}

unsigned RenderTest::pixel(int x, int y) const { return surface_ ? surface_->readPixel(x, y) : 0; }

bool RenderTest::near(unsigned rgba, eng::Color4B want, int tolerance) {
    // Alpha is shifted out and not compared. For example 0x0ac80aff is near (0, 200, 0) at
    // tolerance 12, as no colour channel is off by more than 10.
    int got[3] = {int(rgba >> 24), int((rgba >> 16) & 255), int((rgba >> 8) & 255)};
    int exp[3] = {want.r, want.g, want.b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - exp[i]) > tolerance) return false;
    return true;
}

bool RenderTest::logged(const std::string& fragment) const {
    for (auto& l : log_->lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

std::string describe(unsigned rgba) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "#%08x", rgba);
    return buf;
}

} // namespace rendertest
