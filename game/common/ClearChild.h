#pragma once

namespace eng {
class Node;
}

namespace yomineko {

// What every scene's clearObject(tag) does: logs "clear::<tag>" and, when parent has a
// child with that tag, logs "remove" and removes it with clean-up.
void clearChild(eng::Node* parent, int tag);

// The same for a node the scene holds itself (tag is the node's, for the log): logs
// "clear::<tag>" and, when held is set, "remove"; removes it with clean-up and clears held.
// A scene holds what it removes later rather than looking it up by a tag that another node
// may share.
void clearHeldNode(eng::Node* held, int tag);
template <class T>
void clearHeld(T*& held, int tag) {
    clearHeldNode(held, tag);
    held = nullptr;
}

} // namespace yomineko
