/*
 * Shows one sprite frame as a textured quad. The setters keep the frame, the picture name and the
 * content size in step, and draw works out the quad from them on each call. The factories ignore
 * whether a picture was found, so a failed load still yields a sprite, with no frame and zero
 * size.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/Quad.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng {

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }
Sprite::~Sprite() = default;

Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    s->init();
    s->initWithFile(file);
    s->autorelease();
    return s;
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->init();
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    s->init();
    s->initWithSpriteFrame(frame);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = new Sprite();
    s->init();
    s->setSpriteFrame(name);
    s->autorelease();
    return s;
}

bool Sprite::initWithFile(const std::string& file) {
    setTexture(file);
    return frame_.get() != nullptr;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    setSpriteFrame(frame);
    return frame != nullptr;
}

void Sprite::setTexture(const std::string& file) {
    pictureName_ = file;
    frame_ = SpriteFrame::createFromFile(file);
    setContentSize(frame_ ? frame_->getOriginalSize() : Size::ZERO);
    changedLook();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Compared before frame_ is overwritten; setting the same frame again still refreshes the name
    // and size.
    if (frame != frame_.get()) changedLook();
    frame_ = frame;
    pictureName_ = frame ? frame->getName() : std::string();
    setContentSize(frame ? frame->getOriginalSize() : Size::ZERO);
}

void Sprite::setFlippedX(bool f) {
    if (f == flippedX_) return;
    flippedX_ = f;
    changedLook();
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    setSpriteFrame(f);
    // Must come after the call above, which stores the frame's own name, or an empty one for null;
    // this keeps the requested name even when the lookup finds nothing.
    pictureName_ = frameName;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world, float opacity) {
    SpriteFrame* f = frame_.get();
    if (!f || !f->getTexture()) return;
    Texture* tex = f->getTexture();
    float scale = Texture::getContentScale();
    // Written as a negation so that NaN also falls back to 1, as zero and negative scales do.
    if (!(scale > 0.f)) scale = 1.f;
    const Size& box = getContentSize();
    const Rect& r = f->getRectInPixels();
    // The trimmed picture sits in the untrimmed box, shifted by the frame's offset.
    float w = r.size.width / scale, h = r.size.height / scale;
    float offX = f->getOffsetInPixels().x / scale, offY = f->getOffsetInPixels().y / scale;
    if (flippedX_) offX = -offX;
    // With a box 100 wide, w 60 and offX 10, left is 30 and the picture spans 30 to 90; flipped,
    // offX is -10 and it spans 10 to 70, the mirror image within the box.
    float left = (box.width - w) * 0.5f + offX, bottom = (box.height - h) * 0.5f + offY;

    float tw = static_cast<float>(tex->getPixelsWide()), th = static_cast<float>(tex->getPixelsHigh());
    if (tw <= 0.f || th <= 0.f) return;
    // A rotated frame lies turned a quarter clockwise in the sheet: h wide, w tall.
    float rw = f->isRotated() ? r.size.height : r.size.width;
    float rh = f->isRotated() ? r.size.width : r.size.height;
    float u0 = r.origin.x / tw, u1 = (r.origin.x + rw) / tw;
    float v0 = r.origin.y / th, v1 = (r.origin.y + rh) / th;

    // Corners: bottom-left, bottom-right, top-right, top-left of the shown picture.
    float uv[4][2];
    if (!f->isRotated()) {
        float q[4][2] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
        std::copy(&q[0][0], &q[0][0] + 8, &uv[0][0]);
    } else {
        // The shown picture's top edge lies along the right side (u1) of the sheet area, so going
        // from bottom to top moves along u.
        float q[4][2] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
        std::copy(&q[0][0], &q[0][0] + 8, &uv[0][0]);
    }
    // Whole uv pairs are swapped because in a rotated frame the left and right corners differ in
    // v, not u.
    if (flippedX_) {
        std::swap(uv[0][0], uv[1][0]); std::swap(uv[0][1], uv[1][1]);
        std::swap(uv[2][0], uv[3][0]); std::swap(uv[2][1], uv[3][1]);
    }
    const Color3B& tint = getColor();
    const Vec2 local[4] = {{left, bottom}, {left + w, bottom}, {left + w, bottom + h}, {left, bottom + h}};
    addQuad(renderer, tex, world, local, uv, Color4B(tint.r, tint.g, tint.b, unitToByte(opacity)));
}

} // namespace eng
