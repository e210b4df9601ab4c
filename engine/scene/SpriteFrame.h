#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace eng {

class Texture;

// A rectangle of a texture, as packed in a sprite sheet. Rects in pixels of the texture,
// sizes in points (pixels / content scale).
class SpriteFrame : public Ref {
public:
    // A whole picture file as one frame; null when it cannot be loaded.
    static SpriteFrame* createFromFile(const std::string& file);
    static SpriteFrame* create(Texture* texture, const Rect& rectPixels, bool rotated, const Vec2& offsetPixels,
                               const Size& originalSizePixels);

    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRectInPixels() const { return rectPixels_; }
    bool isRotated() const { return rotated_; }
    // Offset of the trimmed rect's centre from the untrimmed picture's centre, in pixels (y up).
    const Vec2& getOffsetInPixels() const { return offsetPixels_; }
    // Untrimmed picture size in points: the content size of a sprite showing this frame.
    Size getOriginalSize() const;
    const Size& getOriginalSizeInPixels() const { return originalSizePixels_; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

protected:
    SpriteFrame() = default;
    ~SpriteFrame() override;

private:
    RefPtr<Texture> texture_;
    Rect rectPixels_;
    bool rotated_ = false;
    Vec2 offsetPixels_;
    Size originalSizePixels_;
    std::string name_;
};

} // namespace eng
