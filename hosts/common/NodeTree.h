#pragma once

#include <nlohmann/json.hpp>

namespace eng {
class Node;
}

namespace yomineko::host {

// A value in points or degrees rounded to 4 places, without "-0": dumps stay comparable
// between runs and machines.
double tidy(float v);

// The node and its subtree as JSON: class, tag, z, picture, text, position, anchor, size,
// scale, rotation, opacity, visibility, colour, world bounds (points) and running actions.
nlohmann::ordered_json nodeTreeJson(const eng::Node* node);

// The running scene's tree, or null when none runs.
nlohmann::ordered_json runningSceneJson();

} // namespace yomineko::host
