/*
 * Turns four local corners into coloured vertices in world space and passes them to the renderer
 * as one quad.
 */
#include "engine/render/Quad.h"

#include <algorithm>

namespace eng {

// Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5, then 128.
uint8_t unitToByte(float unit) { return static_cast<uint8_t>(std::min(1.f, std::max(0.f, unit)) * 255.f + 0.5f); }

void addQuad(Renderer& renderer, Texture* texture, const AffineTransform& world, const Vec2 (&local)[4],
             const float (*uv)[2], const Color4B& color, Renderer::Blend blend) {
    QuadVertex q[4];
    for (int i = 0; i < 4; ++i) {
        q[i].position = world.apply(local[i]);
        if (uv) {
            q[i].u = uv[i][0];
            q[i].v = uv[i][1];
        }
        q[i].color = color;
    }
    renderer.addQuad(texture, q, blend);
}

} // namespace eng
