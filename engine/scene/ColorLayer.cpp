/*
 * Draws a rectangle of one colour by handing the renderer a single untextured quad. The colour
 * given at creation is split into the node's colour and opacity, and draw joins them again using
 * the opacity passed to it.
 */
#include "engine/scene/ColorLayer.h"

#include "engine/base/Create.h"
#include "engine/render/Quad.h"
#include "engine/scene/NodeServices.h"

namespace eng {

ColorLayer* ColorLayer::create(const Color4B& color) {
    Size win = NodeServices::currentDesignSize();
    return create(color, win.width, win.height);
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    return createInitialised(new ColorLayer(), &ColorLayer::initWithColor, color, width, height);
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
    // The base must be set up before the setters below run on it.
    if (!Layer::init()) return false;
    setAnchorPoint(Vec2());
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& world, float opacity) {
    const Size& s = getContentSize();
    if (s.width <= 0.f || s.height <= 0.f) return;
    const Color3B& col = getColor();
    const Vec2 local[4] = {{0.f, 0.f}, {s.width, 0.f}, {s.width, s.height}, {0.f, s.height}};
    // Alpha comes from the opacity argument, not from getOpacity(); the null texture and null
    // coordinates make it a plain fill.
    addQuad(renderer, nullptr, world, local, nullptr, Color4B(col.r, col.g, col.b, unitToByte(opacity)));
}

} // namespace eng
