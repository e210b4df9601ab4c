// Particle-emitter property lists from outside: any bytes must give an emitter (maybe empty)
// that steps and draws without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#include "engine/scene/ParticleSystem.h"

namespace {

class QuietSink : public eng::LogSink {
public:
    void write(const eng::LogLine&) override {}
};

// Makes the setup run once per process. The entry point is called for every input, and each call
// would otherwise register one more sink.
bool g_ready = false;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_ready) {
        g_ready = true;
        eng::Log::addSink(std::make_shared<QuietSink>());
        // Relative file names found in the input resolve against a folder that is not expected to
        // exist.
        eng::FileUtils::getInstance().setResourceRoot("/nonexistent-yk-fuzz");
    }
    {
        // The inner block ends the lives of the emitter, the view and the renderer before the
        // texture cache is emptied and the pool drained.
        eng::RefPtr<eng::ParticleSystem> p(
            eng::ParticleSystem::createWithData(reinterpret_cast<const char*>(data), size, "fuzz.plist"));
        p->setPosition(160, 240);
        p->resetSystem();
        eng::RefPtr<eng::View> view(eng::View::create("fuzz"));
        view->setFrameSize(320, 480);
        view->setDesignResolutionSize(320, 480, eng::ResolutionPolicy::NoBorder);
        eng::Renderer renderer;
        for (int i = 0; i < 30; ++i) {
            p->update(1.f / 60);
            // The 30 steps cover half a second, and a frame is drawn after the 10th, 20th and
            // 30th.
            if (i % 10 == 9) {
                renderer.beginFrame(nullptr, *view);
                p->visit(renderer, eng::AffineTransform::identity(), 1.f);
                renderer.endFrame();
            }
        }
    }
    eng::TextureCache::getInstance().removeAll();
    // Draining per input keeps autoreleased objects from piling up over a long run.
    eng::AutoreleasePool::instance().drain();
    return 0;
}
