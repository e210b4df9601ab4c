#pragma once

#include "engine/scene/Node.h"

namespace yomineko {

// The rays behind the item window's picture: sixteen rays fading out from a bright centre,
// drawn as coloured triangles (no picture), so a frame pays only for the pixels the rays
// cover on screen, never for a turned full-screen picture. 240 x 240 points, anchored at
// its centre; turned and scaled like any node.
class Sunburst : public eng::Node {
public:
    static Sunburst* create();
    void draw(eng::Renderer& renderer, const eng::AffineTransform& world, float opacity) override;
    const char* getTypeName() const override { return "Sunburst"; }

protected:
    Sunburst() = default;
    bool init() override;
};

} // namespace yomineko
