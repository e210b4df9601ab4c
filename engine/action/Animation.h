#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Ref.h"

namespace eng {

class SpriteFrame;

// Frames shown in turn by Animate: `delayPerUnit` seconds each, `loops` times; with
// restoreOriginalFrame the sprite gets back the frame it had before, when done.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    // Adds a picture file as a frame; a missing file is logged and skipped.
    void addSpriteFrameWithFile(const std::string& file);
    // Adds a frame from the shared SpriteFrameCache; unknown names are logged and skipped.
    void addSpriteFrameWithName(const std::string& name);
    void addSpriteFrame(SpriteFrame* frame);

    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool v) { restoreOriginalFrame_ = v; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    // Seconds of one loop.
    float getDuration() const { return delayPerUnit_ * frames_.size(); }

protected:
    Animation() = default;

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delayPerUnit_ = 0.1f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

} // namespace eng
