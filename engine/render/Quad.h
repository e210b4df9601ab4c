#pragma once

#include <cstdint>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"

namespace eng {

class Texture;

// Texture coordinates of a whole picture at a quad's corners (bottom-left, bottom-right,
// top-right, top-left; v grows downwards in the picture).
inline constexpr float kWholePicture[4][2] = {{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}};

// A share 0-1 (clamped: an opacity, a colour channel) as a colour byte 0-255, rounded.
uint8_t unitToByte(float unit);

// What every node that draws a picture or a colour hands the renderer: the corners in its
// local points (bottom-left, bottom-right, top-right, top-left) mapped through world, their
// texture coordinates (null: a solid colour, texture null too) and one colour.
void addQuad(Renderer& renderer, Texture* texture, const AffineTransform& world, const Vec2 (&local)[4],
             const float (*uv)[2], const Color4B& color, Renderer::Blend blend = Renderer::Blend::Alpha);

} // namespace eng
