#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

class Texture;

// A picture. Anchor (0.5, 0.5). Content size = the picture's size in points; an empty
// sprite (no picture, or one that failed to load) has size 0 x 0 and draws nothing.
class Sprite : public Node {
public:
    // A missing picture is logged once and gives an empty sprite (never null).
    static Sprite* create(const std::string& file);
    static Sprite* create();
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Frame from the shared SpriteFrameCache; empty sprite when unknown.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    // Replace the picture (by file) or the frame; content size follows.
    void setTexture(const std::string& file);
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }

    void setFlippedX(bool f);
    bool isFlippedX() const { return flippedX_; }

    void draw(Renderer& renderer, const AffineTransform& world, float opacity) override;
    const char* getTypeName() const override { return "Sprite"; }
    std::string getPictureName() const override { return pictureName_; }

protected:
    Sprite();
    ~Sprite() override;
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrame(SpriteFrame* frame);

private:
    RefPtr<SpriteFrame> frame_;
    std::string pictureName_;
    bool flippedX_ = false;
};

} // namespace eng
