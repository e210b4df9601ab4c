#pragma once

#include <string>

namespace yomineko::web {

// The running scene as JSON text, node by node with the QA driver's tree fields (type, tag,
// z, picture, text, position, anchor, size, scale, rotation, opacity, visible, color,
// bounds in world design points, actions, children), plus the view: visible origin and size.
// Text that is not valid UTF-8 comes out with replacement characters, never an exception.
std::string treeDumpJson();

// Every key of the progress store and its value, as one JSON object.
std::string storeDumpJson();

} // namespace yomineko::web
