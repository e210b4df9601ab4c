#pragma once

namespace eng {
class Node;
}

namespace yomineko {

// What every scene's clearObject(tag) does: logs "clear::<tag>" and, when parent has a
// child with that tag, logs "remove" and removes it with clean-up.
void clearChild(eng::Node* parent, int tag);

} // namespace yomineko
