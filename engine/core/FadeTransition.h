#pragma once

#include "engine/scene/SceneTransition.h"

namespace eng {

// Replaces the running scene through black: the old scene fades out over half the time,
// the new one in over the other half. Input is ignored throughout. The old scene exits,
// is cleaned up and released when the new one takes over.
class FadeTransition : public SceneTransition {
public:
    // seconds > 0; null when scene is null.
    static FadeTransition* create(float seconds, Scene* scene);
    const char* getTypeName() const override { return "FadeTransition"; }
    bool isDone() const override;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity) override;
    void update(float dt) override;

protected:
    FadeTransition() = default;
    bool initWithSeconds(float seconds, Scene* scene);

private:
    float duration_ = 0.f;
    float elapsed_ = 0.f;
};

} // namespace eng
