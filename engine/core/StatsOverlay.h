#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

namespace eng {

class Label;
class Renderer;

// The frame statistics shown while the director's display stats are on: real frames and
// steps per second (from the frame times the host measured), draw time, node count and the
// scene's quads and batches of the last frame, in the bottom-left of the visible area.
// The text changes, and so is rasterised again, at most once every kRefreshSeconds.
// Nothing here feeds the world: the world only ever sees the director's fixed step.
class StatsOverlay {
public:
    // Seconds of measured (or, without host times, stepped) time between two texts.
    static constexpr float kRefreshSeconds = 0.5f;

    StatsOverlay();
    ~StatsOverlay();
    StatsOverlay(const StatsOverlay&) = delete;
    StatsOverlay& operator=(const StatsOverlay&) = delete;

    // Once per director step that advanced the world; seconds = the fixed interval.
    void countStep(float seconds);
    // The host's measured real time of one pass of its loop, in seconds. Non-finite or
    // negative values are ignored.
    void addMeasuredFrameTime(float seconds);

    // Right before the renderer's beginFrame of a frame.
    void frameStarted();
    // After the scene is drawn and flushed, before draw(): takes the scene's quads and
    // batches from the renderer and the draw time since frameStarted.
    void sceneDrawn(const Renderer& renderer, size_t nodeCount);
    // Draws the overlay on top, bottom-left at the visible origin (design points).
    void draw(Renderer& renderer, const Vec2& visibleOrigin);

    // The text shown now (empty before the first draw).
    const std::string& getText() const { return text_; }
    // Times the overlay's text was rasterised.
    unsigned getRasterCount() const;

private:
    void refreshText();

    RefPtr<Label> label_;
    std::string text_;
    // The window being measured since the text last changed.
    unsigned windowSteps_ = 0;
    double windowStepSeconds_ = 0.0;
    unsigned windowMeasuredFrames_ = 0;
    double windowMeasuredSeconds_ = 0.0;
    unsigned windowDrawnFrames_ = 0;
    double windowDrawSeconds_ = 0.0;
    uint64_t frameStart_ = 0;
    // The last frame's scene.
    size_t nodes_ = 0, quads_ = 0, batches_ = 0;
};

} // namespace eng
