/*
 * Keeps the scale and origin that turn design points (y up) into surface pixels (y down) and back.
 * The setters of frame size, design size and policy run update(), which derives both; the
 * conversions and the visible-area methods only read the result. The frame offset takes no part in
 * update() and is added during conversion.
 */
#include "engine/render/View.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RedrawFlag.h"

namespace eng {

namespace {
ContextAttributes g_contextAttributes;
}

View* View::create(const std::string& name) {
    auto* v = new View();
    v->name_ = name;
    v->update();
    v->autorelease();
    return v;
}

void View::setContextAttributes(const ContextAttributes& attrs) { g_contextAttributes = attrs; }
ContextAttributes View::getContextAttributes() { return g_contextAttributes; }

// Every change of the mapping asks for a new frame: the same scene lands on other pixels.
void View::setFrameSize(float widthPx, float heightPx) {
    frameSize_ = Size(widthPx, heightPx);
    update();
    RedrawFlag::raise();
}

void View::setFrameOffset(const Vec2& px) {
    frameOffset_ = px;
    RedrawFlag::raise();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    designSize_ = Size(width, height);
    policy_ = policy;
    update();
    RedrawFlag::raise();
}

void View::update() {
    // A size that is not finite and positive (zero, negative, NaN, endless) gives no usable
    // mapping: one pixel per point from the frame's corner stands in until sizes are sane.
    auto usable = [](const Size& s) {
        return s.width > 0.f && s.height > 0.f && std::isfinite(s.width) && std::isfinite(s.height);
    };
    if (!usable(designSize_) || !usable(frameSize_)) {
        scaleX_ = scaleY_ = 1.f;
        viewportOrigin_ = Vec2();
        return;
    }
    float sx = frameSize_.width / designSize_.width;
    float sy = frameSize_.height / designSize_.height;
    // A 320x480 design in a 640x1200 frame gives sx 2 and sy 2.5. NoBorder takes 2.5, so the
    // design is 800 pixels wide and the origin's x is (640 - 800) / 2 = -80; ShowAll takes 2 and
    // leaves 120 pixels free above and below.
    switch (policy_) {
    case ResolutionPolicy::NoBorder: scaleX_ = scaleY_ = std::max(sx, sy); break;
    case ResolutionPolicy::ShowAll: scaleX_ = scaleY_ = std::min(sx, sy); break;
    case ResolutionPolicy::ExactFit: scaleX_ = sx; scaleY_ = sy; break;
    }
    viewportOrigin_ = Vec2((frameSize_.width - designSize_.width * scaleX_) * 0.5f,
                           (frameSize_.height - designSize_.height * scaleY_) * 0.5f);
}

Size View::getVisibleSize() const {
    if (policy_ != ResolutionPolicy::NoBorder) return designSize_;
    // With that 640x1200 frame the width on view is 640 / 2.5 = 256 points and the height stays
    // 480, so getVisibleOrigin gives x = 32.
    return Size(std::min(designSize_.width, frameSize_.width / scaleX_),
                std::min(designSize_.height, frameSize_.height / scaleY_));
}

Vec2 View::getVisibleOrigin() const {
    if (policy_ != ResolutionPolicy::NoBorder) return Vec2();
    Size vis = getVisibleSize();
    return Vec2((designSize_.width - vis.width) * 0.5f, (designSize_.height - vis.height) * 0.5f);
}

Vec2 View::designToPixel(const Vec2& pt) const {
    // Subtracting from the frame height flips the axis: design y counts up from the frame's
    // bottom, pixel y down from the top.
    return Vec2(frameOffset_.x + viewportOrigin_.x + pt.x * scaleX_,
                frameOffset_.y + frameSize_.height - (viewportOrigin_.y + pt.y * scaleY_));
}

Vec2 View::pixelToDesign(const Vec2& px) const {
    // The division relies on update() setting both scales to 1 when a size is zero.
    return Vec2((px.x - frameOffset_.x - viewportOrigin_.x) / scaleX_,
                (frameOffset_.y + frameSize_.height - px.y - viewportOrigin_.y) / scaleY_);
}

} // namespace eng
