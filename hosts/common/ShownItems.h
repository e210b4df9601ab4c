#pragma once
// Finding the buttons a player sees, in the order a touch reaches them: the QA driver's taps
// and the benchmarks' scripted play both go through these.

#include <functional>
#include <string>

namespace eng {
class MenuItem;
class Node;
} // namespace eng

namespace yomineko::host {

// The node and all its ancestors are visible.
bool isShown(const eng::Node* node);

// A label somewhere in the node's subtree reads exactly text.
bool holdsLabel(const eng::Node* node, const std::string& text);

// The item shows the picture: its own, its normal image's file or its sprite frame's name.
bool showsPicture(const eng::MenuItem* item, const std::string& name);

// The shown item of the running scene that matches and is drawn last (so a touch on it
// reaches it first), or nullptr. The item lives as long as the scene keeps it.
eng::MenuItem* topmostShownItem(const std::function<bool(const eng::MenuItem*)>& match);

} // namespace yomineko::host
