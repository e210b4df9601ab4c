#pragma once

namespace eng {
class Node;
}

namespace yomineko {

// Whose turn it is, for the screens a child plays on: the playing child's name on a pill of
// the child's colour (the cue for a child who cannot read yet). Not a control. An
// autoreleased node with anchor (0.5, 0.5) and the pill's content size, or null while only
// one child plays on the device.
eng::Node* makeTurnTag(float fontSize);

} // namespace yomineko
