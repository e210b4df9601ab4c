#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

namespace eng {

// A scene that stands for the way from the scene it replaces (out) to the next one (in),
// such as FadeTransition. Handed to the director's replaceScene like any scene: when it
// starts running the director gives it the scene it replaces, asks it after every step
// whether it is done, and then runs the in-scene in its place and lets the out-scene go.
class SceneTransition : public Scene {
public:
    SceneTransition* asTransition() override { return this; }
    const SceneTransition* asTransition() const override { return this; }

    Scene* getInScene() const { return inScene_.get(); }
    // Null until the transition starts, and again once it is over.
    Scene* getOutScene() const { return outScene_.get(); }
    // Called by the director as the transition starts: the scene it replaces (may be null).
    void setOutScene(Scene* out) { outScene_ = out; }
    // Called by the director once the in-scene runs in the transition's place.
    void releaseOutScene() { outScene_.reset(); }
    // True once the in-scene may take over.
    virtual bool isDone() const = 0;

protected:
    SceneTransition() = default;
    // in must not be null; held until the transition goes.
    bool initWithScene(Scene* in);

private:
    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
};

} // namespace eng
