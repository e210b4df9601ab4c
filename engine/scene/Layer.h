#pragma once

#include "engine/scene/Node.h"

namespace eng {

// A full-window node (content size = the design size, anchor (0, 0)) that scenes and
// overlays derive from.
class Layer : public Node {
public:
    static Layer* create();
    const char* getTypeName() const override { return "Layer"; }
protected:
    Layer() = default;
    bool init() override;
};

} // namespace eng
