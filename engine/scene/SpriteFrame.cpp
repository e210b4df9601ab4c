/*
 * Builds frames from a rectangle the caller supplies or from a whole picture, and converts their
 * untrimmed size from pixels to points on request.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace eng {

SpriteFrame* SpriteFrame::createFromFile(const std::string& file) {
    Texture* tex = TextureCache::getInstance().addImage(file);
    if (!tex) return nullptr;
    Size px(static_cast<float>(tex->getPixelsWide()), static_cast<float>(tex->getPixelsHigh()));
    SpriteFrame* f = create(tex, Rect(Vec2(), px), false, Vec2(), px);
    if (f) f->setName(file);
    return f;
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rectPixels, bool rotated, const Vec2& offsetPixels,
                                 const Size& originalSizePixels) {
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    f->rectPixels_ = rectPixels;
    f->rotated_ = rotated;
    f->offsetPixels_ = offsetPixels;
    f->originalSizePixels_ = originalSizePixels;
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame() = default;

Size SpriteFrame::getOriginalSize() const {
    float scale = Texture::getContentScale();
    // The negated test also catches NaN, so a zero, negative or NaN scale counts as 1; at scale 2
    // a width of 100 pixels gives 50 points.
    if (!(scale > 0.f)) scale = 1.f;
    return originalSizePixels_ / scale;
}

} // namespace eng
