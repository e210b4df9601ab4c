#pragma once

#include <functional>
#include <string>

namespace eng {

// What the caches of pictures, sprite sheets and particle files tell the engine above them:
// the step they work in (they release what was not asked for since a given step), and each
// file read because it was asked for right now (the scene preloader's watch for late
// loads). The director installs both for as long as it runs; without them the step is 0 and
// reads go unreported. Main thread only.
class LoadWatch {
public:
    using StepSource = std::function<unsigned long()>;
    using LoadObserver = std::function<void(const char* kind, const std::string& name)>;

    LoadWatch() = delete;
    static void install(StepSource step, LoadObserver onLoad);
    // The director's step count.
    static unsigned long currentStep();
    // kind "picture", "sprite sheet" or "particles", with the name asked for.
    static void noteLoad(const char* kind, const std::string& name);
};

} // namespace eng
