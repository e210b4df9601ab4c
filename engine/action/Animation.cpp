/*
 * Collects sprite frames and timing values for Animate to play. Each way of adding a frame drops
 * nulls, so getFrames() holds no null entry and getDuration() counts just the frames that were
 * found.
 */
#include "engine/action/Animation.h"

#include "engine/base/Log.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng {

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    auto* a = new Animation();
    // With three pointers, one of them null, at 0.1 s each, one loop lasts 0.2 s, not 0.3 s.
    for (SpriteFrame* f : frames)
        if (f) a->frames_.emplace_back(f);
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    a->autorelease();
    return a;
}

void Animation::addSpriteFrameWithFile(const std::string& file) {
    SpriteFrame* f = SpriteFrame::createFromFile(file);
    if (!f) {
        logTagged("engine", "animation frame skipped, no picture: %s", file.c_str());
        return;
    }
    frames_.emplace_back(f);
}

void Animation::addSpriteFrameWithName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!f) return; // the cache logged the unknown name
    frames_.emplace_back(f);
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) frames_.emplace_back(frame);
}

} // namespace eng
