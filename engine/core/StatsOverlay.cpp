/*
 * Sums up steps, host frame times and draw times over a window, turns them into averages and draws
 * them as a small text box. In each frame frameStarted() takes a timestamp, sceneDrawn() measures
 * from it and copies the renderer's counters, and draw() renews the text when the window is long
 * enough. sceneDrawn() has to come before draw(), whose own quads would otherwise be counted with
 * the scene's.
 */
#include "engine/core/StatsOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <SDL.h>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/render/Quad.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Label.h"

namespace eng {

namespace {
constexpr const char* kFontFamily = "Droid Sans";
constexpr float kFontSize = 9.f;         // points
constexpr float kMargin = 2.f;           // points from the visible edges
constexpr float kPadding = 2.f;          // points of backing around the text
constexpr Color4B kTextColor(255, 255, 255, 255);
constexpr Color4B kBackingColor(0, 0, 0, 160);
} // namespace

StatsOverlay::StatsOverlay() = default;

StatsOverlay::~StatsOverlay() = default;

void StatsOverlay::countStep(float seconds) {
    ++windowSteps_;
    windowStepSeconds_ += seconds;
}

void StatsOverlay::addMeasuredFrameTime(float seconds) {
    // A NaN would stay in the sum and make the window comparison in draw() false, so the text
    // would stop refreshing.
    if (!std::isfinite(seconds) || seconds < 0.f) return;
    ++windowMeasuredFrames_;
    windowMeasuredSeconds_ += seconds;
}

// The draw time is a diagnostic shown to the developer; it never reaches the game.
void StatsOverlay::frameStarted() { frameStart_ = SDL_GetPerformanceCounter(); }

void StatsOverlay::sceneDrawn(const Renderer& renderer, size_t nodeCount) {
    const uint64_t now = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // Zero means frameStarted() has not run yet; the second test keeps the unsigned difference
    // from wrapping.
    if (frameStart_ != 0 && now >= frameStart_ && frequency > 0.0) {
        windowDrawSeconds_ += static_cast<double>(now - frameStart_) / frequency;
        ++windowDrawnFrames_;
    }
    nodes_ = nodeCount;
    quads_ = renderer.getFrameQuadCount();
    batches_ = renderer.getFrameBatchCount();
}

void StatsOverlay::refreshText() {
    char fps[32] = "--", steps[32] = "--", draw[32] = "--";
    // Both rates divide by measured time: 30 frames in 0.5 s give 60.0. Without host times they
    // stay "--", even though steps were counted.
    if (windowMeasuredSeconds_ > 0.0) {
        std::snprintf(fps, sizeof fps, "%.1f", windowMeasuredFrames_ / windowMeasuredSeconds_);
        std::snprintf(steps, sizeof steps, "%.1f", windowSteps_ / windowMeasuredSeconds_);
    }
    // Average per drawn frame in milliseconds: 0.06 s over 30 frames gives 2.00.
    if (windowDrawnFrames_ > 0) std::snprintf(draw, sizeof draw, "%.2f", 1000.0 * windowDrawSeconds_ / windowDrawnFrames_);
    char text[160];
    std::snprintf(text, sizeof text, "fps %s  steps/s %s\ndraw %s ms  nodes %zu\nquads %zu  batches %zu", fps, steps,
                  draw, nodes_, quads_, batches_);
    text_ = text;
    // Starts a new window; the node, quad and batch counts belong to the last frame and are kept.
    windowSteps_ = 0;
    windowStepSeconds_ = 0.0;
    windowMeasuredFrames_ = 0;
    windowMeasuredSeconds_ = 0.0;
    windowDrawnFrames_ = 0;
    windowDrawSeconds_ = 0.0;
}

void StatsOverlay::draw(Renderer& renderer, const Vec2& visibleOrigin) {
    // Measured time when the host gives it; stepped time otherwise (headless, tests).
    const double window = std::max(windowMeasuredSeconds_, windowStepSeconds_);
    const bool first = !label_;
    // The first draw fills the text even with an empty window, so the label has something to show.
    // The tolerance covers rounding in the sum of many short steps.
    if (first || window >= kRefreshSeconds - 1e-4) refreshText();
    if (first) {
        label_ = Label::createWithSystemFont(text_, kFontFamily, kFontSize);
        // With no label, the next draw counts as the first again and retries.
        if (!label_) return;
        label_->setTextColor(kTextColor);
        label_->setAnchorPoint(Vec2(0.f, 0.f));
    } else if (label_ && label_->getString() != text_) {
        label_->setString(text_);
    }
    if (!label_) return;

    // Read after the text is set, so that the backing fits the new text.
    const Size box = label_->getContentSize();
    const Vec2 corner(visibleOrigin.x + kMargin, visibleOrigin.y + kMargin);
    const float w = box.width + 2.f * kPadding, h = box.height + 2.f * kPadding;
    const Vec2 at[4] = {corner, {corner.x + w, corner.y}, {corner.x + w, corner.y + h}, {corner.x, corner.y + h}};
    // The backing goes first, so the text lies on top of it.
    addQuad(renderer, nullptr, AffineTransform::identity(), at, nullptr, kBackingColor);
    // Margin and padding put the text 4 points in from the visible origin.
    label_->setPosition(corner.x + kPadding, corner.y + kPadding);
    label_->visit(renderer, AffineTransform::identity(), 1.f);
}

unsigned StatsOverlay::getRasterCount() const { return label_ ? label_->getRasterCount() : 0; }

} // namespace eng
