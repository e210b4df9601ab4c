#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

enum class ResolutionPolicy { NoBorder, ShowAll, ExactFit };

// The six integers of a graphics context: colour, depth and stencil bits.
struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

// Maps design points to the pixels of the surface. No border: uniform scale by the larger
// of width/designW and height/designH, centred, the overflowing axis cut. While either size
// is not finite and positive the mapping is one pixel per point.
class View : public Ref {
public:
    static View* create(const std::string& name);
    const std::string& getName() const { return name_; }

    static void setContextAttributes(const ContextAttributes& attrs);
    static ContextAttributes getContextAttributes();

    // Pixels of the screen or window.
    void setFrameSize(float widthPx, float heightPx);
    Size getFrameSize() const { return frameSize_; }
    // Where the frame's top-left corner sits on the surface, in pixels: hosts that letterbox
    // the game inside a larger window (desktop fullscreen, a landscape browser) set it; the
    // renderer draws inside the frame only. (0, 0) by default.
    void setFrameOffset(const Vec2& px);
    Vec2 getFrameOffset() const { return frameOffset_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // Design points of the screen that are on view, and where they start.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Pixels per design point on each axis.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The larger of the two: how many pixels a picture's point takes on screen.
    float getPixelsPerPoint() const { return scaleX_ > scaleY_ ? scaleX_ : scaleY_; }
    // Pixel of the surface (y down, from its top-left) <-> design point (y up).
    Vec2 pixelToDesign(const Vec2& px) const;
    Vec2 designToPixel(const Vec2& pt) const;

protected:
    View() = default;

private:
    void update();
    std::string name_;
    Size frameSize_{320.f, 480.f};
    Size designSize_{320.f, 480.f};
    ResolutionPolicy policy_ = ResolutionPolicy::NoBorder;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    Vec2 viewportOrigin_; // pixels, may be negative
    Vec2 frameOffset_;    // pixels of the surface
};

} // namespace eng
