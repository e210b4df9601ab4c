#include "engine/scene/ColorLayer.h"

#include "engine/base/Create.h"
#include "engine/render/Renderer.h"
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
    float a = opacity < 0.f ? 0.f : (opacity > 1.f ? 1.f : opacity);
    const Color3B& col = getColor();
    Color4B c(col.r, col.g, col.b, static_cast<uint8_t>(a * 255.f + 0.5f));
    const Vec2 local[4] = {{0.f, 0.f}, {s.width, 0.f}, {s.width, s.height}, {0.f, s.height}};
    QuadVertex q[4];
    for (int i = 0; i < 4; ++i) {
        q[i].position = world.apply(local[i]);
        q[i].color = c;
    }
    renderer.addQuad(nullptr, q);
}

} // namespace eng
