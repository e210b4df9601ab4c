#pragma once

#include "engine/scene/Layer.h"

namespace eng {

// A rectangle of one colour; opacity is the colour's alpha. Anchor (0, 0).
class ColorLayer : public Layer {
public:
    // Window-sized rectangle.
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& world, float opacity) override;
    const char* getTypeName() const override { return "ColorLayer"; }
protected:
    ColorLayer() = default;
    bool initWithColor(const Color4B& color, float width, float height);
};

} // namespace eng
