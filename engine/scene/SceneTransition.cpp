/*
 * Stores the incoming scene only once the base scene's init has succeeded.
 */
#include "engine/scene/SceneTransition.h"

namespace eng {

bool SceneTransition::initWithScene(Scene* in) {
    if (!in || !Scene::init()) return false;
    inScene_ = in;
    return true;
}

} // namespace eng
