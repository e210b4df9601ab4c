// Sprite-sheet property lists from outside: any bytes must give frames or a log line, never a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

class QuietSink : public eng::LogSink {
public:
    void write(const eng::LogLine&) override {}
};

std::string g_sheetPath;
std::string g_root;

// The texture's folder goes when the fuzzer or replay ends, whichever way it ends normally.
void removeFolder() {
    if (g_root.empty() || g_root == "/tmp") return;
    std::remove((g_root + "/sheet.png").c_str());
    rmdir(g_root.c_str());
}

void setUp() {
    if (!g_sheetPath.empty()) return;
    eng::Log::addSink(std::make_shared<QuietSink>());
    char tmpl[] = "/tmp/yk-fuzz-sheet-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    std::string root = dir ? dir : "/tmp";
    g_root = root;
    std::atexit(removeFolder);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
    IMG_SavePNG(s, (root + "/sheet.png").c_str());
    SDL_FreeSurface(s);
    eng::FileUtils::getInstance().setResourceRoot(root);
    g_sheetPath = root + "/fuzz.plist";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    auto& cache = eng::SpriteFrameCache::getInstance();
    cache.addSpriteFramesWithData(reinterpret_cast<const char*>(data), size, g_sheetPath);
    cache.removeAll();
    eng::AutoreleasePool::instance().drain();
    return 0;
}
