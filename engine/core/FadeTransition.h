#pragma once

#include "engine/scene/Scene.h"

namespace eng {

// Replaces the running scene through black: the old scene fades out over half the time,
// the new one in over the other half. Input is ignored throughout. The old scene exits,
// is cleaned up and released when the new one takes over.
class FadeTransition : public Scene {
public:
    // seconds > 0; null when scene is null.
    static FadeTransition* create(float seconds, Scene* scene);
    Scene* getInScene() const { return inScene_; }
    const char* getTypeName() const override { return "FadeTransition"; }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity) override;
    void update(float dt) override;
    ~FadeTransition() override;

protected:
    FadeTransition() = default;
    bool initWithScene(float seconds, Scene* scene);

private:
    friend class Director;
    Scene* inScene_ = nullptr;  // retained
    Scene* outScene_ = nullptr; // retained
    float duration_ = 0.f;
    float elapsed_ = 0.f;
};

} // namespace eng
