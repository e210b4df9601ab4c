#pragma once

#include "engine/scene/Node.h"

namespace eng {

class SceneTransition;

// Root of a screen; the director runs one at a time. Content size = the design (window) size.
class Scene : public Node {
public:
    static Scene* create();
    // A new autoreleased scene holding content (a screen's layer), or null when content is null.
    static Scene* createWith(Node* content);
    const char* getTypeName() const override { return "Scene"; }
    // The scene as a transition between two others, or null for a plain scene.
    virtual SceneTransition* asTransition() { return nullptr; }
    virtual const SceneTransition* asTransition() const { return nullptr; }

protected:
    Scene() = default;
    bool init() override;
};

} // namespace eng
