/*
 * Keeps two callbacks for the process and forwards to them; an empty one gives step 0 or drops the
 * report, so callers need no check.
 */
#include "engine/render/LoadWatch.h"

#include <utility>

namespace eng {

namespace {
struct Installed {
    LoadWatch::StepSource step;
    LoadWatch::LoadObserver onLoad;
};
Installed& installed() {
    // Never destroyed: caches emptied during static destruction still ask.
    static auto* hooks = new Installed();
    return *hooks;
}
} // namespace

// Both are replaced together; passing empty functions uninstalls them.
void LoadWatch::install(StepSource step, LoadObserver onLoad) {
    installed().step = std::move(step);
    installed().onLoad = std::move(onLoad);
}

unsigned long LoadWatch::currentStep() { return installed().step ? installed().step() : 0; }

void LoadWatch::noteLoad(const char* kind, const std::string& name) {
    if (installed().onLoad) installed().onLoad(kind, name);
}

} // namespace eng
