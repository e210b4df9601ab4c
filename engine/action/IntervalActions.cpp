/*
 * Actions that move, scale, turn, fade or animate a node over time, and the composites that
 * combine them. The simple ones read the node's state in startWithTarget() and compute each new
 * value in update() from that start and t, so they must be started before they are updated.
 * Sequence, Spawn and Repeat turn their own t into a local t for each child and call its start,
 * update and stop themselves; RepeatForever steps its child instead. A child's update may stop the
 * whole action, which clears target_, so the composites check target_ again after such calls.
 */
#include "engine/action/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Animation.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

namespace {
// Leaves the new action to the autorelease pool: it lives on only if something retains it, such as
// the action manager or a composite.
template <class T>
T* finish(T* a) {
    return static_cast<T*>(a->autorelease());
}

// Rounds, then clamps, because an overshooting curve can ask for more than 255; a bare cast of 300
// would wrap to 44.
uint8_t toOpacity(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
} // namespace

// --- MoveTo / MoveBy ---

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->end_ = position;
    return finish(a);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start, not at creation, so inside a Sequence the move begins where the previous
    // step left the node.
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (target_) target_->setPosition(start_ + (end_ - start_) * t);
}

MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, end_); }

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    return finish(a);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Moves made by others meanwhile (another MoveBy, a jump) add up instead of being undone.
    start_ += target_->getPosition() - previous_;
    // With a delta of 10 the node stands at 5 at t = 0.5. If something else pushes it to 8, start_
    // becomes 3 and t = 0.6 gives 3 + 6 = 9.
    const Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    // Must be the position just written, or the next update would take this action's own movement
    // for an outside one.
    previous_ = p;
}

MoveBy* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }

MoveBy* MoveBy::reverse() const { return MoveBy::create(duration_, -delta_); }

// --- JumpBy / JumpTo ---

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    a->height_ = height;
    a->jumps_ = std::max(0, jumps);
    return finish(a);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Progress within the current hop. The parabola 4 * frac * (1 - frac) is 0 at both ends and 1
    // in the middle: with height 40 and 2 jumps, t = 0.25 gives frac 0.5 and a lift of 40. At t =
    // 1 frac is 0, so the node lands on the delta; with 0 jumps it slides in a straight line.
    const float frac = std::fmod(t * static_cast<float>(jumps_), 1.f);
    const float y = height_ * 4.f * frac * (1.f - frac) + delta_.y * t;
    const float x = delta_.x * t;
    start_ += target_->getPosition() - previous_;
    const Vec2 p = start_ + Vec2(x, y);
    target_->setPosition(p);
    previous_ = p;
}

JumpBy* JumpBy::clone() const { return JumpBy::create(duration_, delta_, height_, jumps_); }

// The height keeps its sign, so the way back hops in the same direction.
JumpBy* JumpBy::reverse() const { return JumpBy::create(duration_, -delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    a->initWithDuration(duration);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = std::max(0, jumps);
    return finish(a);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Needs start_, which the base call has just recorded; from here on JumpBy's update does the
    // work.
    delta_ = end_ - start_;
}

JumpTo* JumpTo::clone() const { return JumpTo::create(duration_, end_, height_, jumps_); }

// --- ScaleTo / ScaleBy ---

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->endX_ = sx;
    a->endY_ = sy;
    return finish(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->byX_ = sx;
    a->byY_ = sy;
    return finish(a);
}

// Turns the factors into end values for ScaleTo's update. They are worked out anew at each start:
// a node at scale 2 with factor 1.5 ends at 3, and a second run would end at 4.5.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration_, byX_, byY_); }

ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 has no reciprocal to undo it. The null result also makes the reverse of an
    // enclosing Sequence null.
    if (byX_ == 0.f || byY_ == 0.f) return nullptr;
    return ScaleBy::create(duration_, 1.f / byX_, 1.f / byY_);
}

// --- RotateTo / RotateBy ---

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->end_ = degrees;
    return finish(a);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Turn the short way round.
    start_ = std::fmod(target->getRotation(), 360.f);
    // From 350 to 10 the difference is -340, which becomes +20, so the node ends at 370: the same
    // heading as 10, but not the same number. A difference of exactly 180 keeps its sign.
    diff_ = end_ - start_;
    diff_ = std::fmod(diff_, 360.f);
    if (diff_ > 180.f) diff_ -= 360.f;
    if (diff_ < -180.f) diff_ += 360.f;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateTo* RotateTo::clone() const { return RotateTo::create(duration_, end_); }

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->delta_ = degrees;
    return finish(a);
}

// Unlike RotateTo, nothing is reduced to one turn: a delta of 720 spins the node twice.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateBy* RotateBy::clone() const { return RotateBy::create(duration_, delta_); }

RotateBy* RotateBy::reverse() const { return RotateBy::create(duration_, -delta_); }

// --- FadeTo / FadeIn / FadeOut ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->to_ = opacity;
    return finish(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(toOpacity(from_ + (static_cast<float>(to_) - from_) * t));
}

FadeTo* FadeTo::clone() const { return FadeTo::create(duration_, to_); }

// Fades from whatever opacity the node has at the start, not from 0; a node already at 255 shows
// no change.
FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    a->to_ = 255;
    return finish(a);
}

FadeIn* FadeIn::clone() const { return FadeIn::create(duration_); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->to_ = 0;
    return finish(a);
}

FadeOut* FadeOut::clone() const { return FadeOut::create(duration_); }

// --- DelayTime ---

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return finish(a);
}

DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }

DelayTime* DelayTime::reverse() const { return DelayTime::create(duration_); }

// --- Sequence ---

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    // The code below counts on at least one step: ends_.back() and actions_[0] are used without a
    // check.
    if (actions.empty() || std::any_of(actions.begin(), actions.end(), [](auto* a) { return !a; })) {
        logTagged("engine", "Sequence: empty list or null action");
        return nullptr;
    }
    auto* s = new Sequence();
    float total = 0.f;
    for (FiniteTimeAction* a : actions) {
        s->actions_.push_back(a);
        total += a->getDuration();
    }
    s->initWithDuration(total);
    // ends_[i] is the share of the whole at which step i is over. Lengths of 1, 0 and 3 seconds
    // give 0.25, 0.25 and 1.
    float sum = 0.f;
    for (FiniteTimeAction* a : actions) {
        sum += a->getDuration();
        s->ends_.push_back(total > 0.f ? sum / total : 0.f);
    }
    // Rounding could leave the last share slightly off 1; above 1, the final step would not
    // complete at t = 1. It also settles the case where all lengths are 0.
    s->ends_.back() = 1.f;
    return finish(s);
}

Sequence::~Sequence() = default;

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // -1 means no step has started; the first update() starts step 0.
    current_ = -1;
}

void Sequence::stop() {
    const int n = static_cast<int>(actions_.size());
    // Only the current step needs stopping: earlier ones were stopped as they completed and later
    // ones have not started. After a normal end current_ is already n, so nothing is stopped
    // twice.
    if (current_ >= 0 && current_ < n) actions_[current_]->stop();
    current_ = n;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    Node* target = target_;
    if (!target) return;
    const int n = static_cast<int>(actions_.size());
    // The step that should be running at t; every step before it is completed first, in
    // order, so instant and zero-length steps all happen.
    int want = n;
    for (int i = 0; i < n; ++i) {
        // Strictly less, so a step whose end is reached exactly counts as over, and t = 1 leaves
        // want at n.
        if (t < ends_[i]) {
            want = i;
            break;
        }
    }
    if (current_ < 0) {
        current_ = 0;
        actions_[0]->startWithTarget(target);
    }
    // With lengths 1, 0 and 3, a jump to t = 0.3 completes steps 0 and 1 here and starts step 2,
    // which then gets (0.3 - 0.25) / 0.75, about 0.07. The loop only goes forward: if a bouncing
    // curve lowers t again, finished steps stay finished and the clamp below holds the current one
    // at 0.
    while (current_ < want && current_ < n) {
        FiniteTimeAction* a = actions_[current_].get();
        a->update(1.f);
        if (!target_) return; // stopped from inside (the node was cleaned up)
        a->stop();
        ++current_;
        // Started only after the previous step has reached its end, so that it reads the finished
        // state as its own start.
        if (current_ < n) actions_[current_]->startWithTarget(target);
    }
    if (current_ < n) {
        const float start = current_ == 0 ? 0.f : ends_[current_ - 1];
        const float span = ends_[current_] - start;
        const float local = span > 0.f ? std::clamp((t - start) / span, 0.f, 1.f) : 1.f;
        actions_[current_]->update(local);
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& a : actions_) copies.push_back(a->clone());
    return Sequence::create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        auto* r = dynamic_cast<FiniteTimeAction*>((*it)->reverse());
        // One step without a reverse makes the whole sequence irreversible; the cast also passes a
        // null through as null.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return Sequence::create(reversed);
}

// --- Spawn ---

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty() || std::any_of(actions.begin(), actions.end(), [](auto* a) { return !a; })) {
        logTagged("engine", "Spawn: empty list or null action");
        return nullptr;
    }
    auto* s = new Spawn();
    float longest = 0.f;
    for (FiniteTimeAction* a : actions) {
        s->actions_.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    s->initWithDuration(longest);
    s->finished_.assign(actions.size(), false);
    return finish(s);
}

Spawn::~Spawn() = default;

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    // All children start before any of them is updated, so they read the same initial state of the
    // node.
    for (const auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) {
            // Marked before the call, so that a stop() arriving from inside the child does not
            // stop it a second time.
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!target_) return;
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i].get();
        const float d = a->getDuration();
        // Turns shared progress into the child's own. Next to a 4 second child, a 1 second child
        // gets 0.5 at t = 0.125 and is complete at t = 0.25. Zero-length children get 1 at the
        // first update.
        const float local = (d > 0.f && duration_ > 0.f) ? std::min(1.f, t * duration_ / d) : 1.f;
        a->update(local);
        if (local >= 1.f && target_) {
            finished_[i] = true;
            a->stop();
        }
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& a : actions_) copies.push_back(a->clone());
    return Spawn::create(copies);
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        logTagged("engine", "Repeat: null action");
        return nullptr;
    }
    auto* r = new Repeat();
    r->inner_ = action;
    r->times_ = times;
    r->initWithDuration(action->getDuration() * static_cast<float>(times));
    return finish(r);
}

Repeat::~Repeat() = default;

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    total_ = 0;
    // With times 0 the inner action is never started, and isDone() is true at once.
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (total_ < times_) inner_->stop();
    total_ = times_;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    Node* target = target_;
    if (!target || total_ >= times_) return;
    // Progress counted in rounds: 3 times at t = 0.5 gives 1.5, so the loop completes round 0 and
    // starts round 1, which then gets 0.5. The small tolerance lets a boundary count despite float
    // rounding, and t = 1 completes all rounds that are left.
    const float ft = t * static_cast<float>(times_);
    while (total_ < times_ && (t >= 1.f || ft >= static_cast<float>(total_ + 1) - 1e-5f)) {
        inner_->update(1.f);
        if (!target_) return;
        inner_->stop();
        ++total_;
        if (total_ < times_) inner_->startWithTarget(target);
    }
    if (total_ < times_) inner_->update(std::clamp(ft - static_cast<float>(total_), 0.f, 1.f));
}

// Counts finished rounds instead of elapsed time. stop() sets total_ to times_, so a stopped
// Repeat is done as well.
bool Repeat::isDone() const { return total_ >= times_; }

Repeat* Repeat::clone() const { return Repeat::create(inner_->clone(), times_); }

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        logTagged("engine", "RepeatForever: null action");
        return nullptr;
    }
    auto* r = new RepeatForever();
    r->inner_ = action;
    return finish(r);
}

RepeatForever::~RepeatForever() = default;

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    Node* target = target_;
    if (!target) return;
    inner_->step(dt);
    if (!target_ || !inner_->isDone()) return;
    // The time past the end is carried into the next round, so that rounds do not drift: a 1
    // second action at 1.05 restarts with 0.05. It can be slightly negative, as isDone() accepts
    // an end just short of the duration.
    const float over = inner_->getElapsed() - inner_->getDuration();
    inner_->startWithTarget(target);
    // A zero-length inner action runs once per frame, never in a tight loop.
    if (inner_->getDuration() > 0.f) {
        // The first step after a start ignores its dt, so this one uses it up and lets the next
        // add the carried time. Only one restart happens per frame; a long frame covering several
        // rounds is caught up over the following ones.
        inner_->step(0.f);
        if (target_ && over > 0.f) inner_->step(over);
    }
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(inner_->clone()); }

// --- Animate ---

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        logTagged("engine", "Animate: null animation");
        return nullptr;
    }
    auto* a = new Animate();
    a->animation_ = animation;
    // A loop count of 0 plays once. The length is fixed here, while update() reads the frames and
    // loop count from the animation each time.
    a->initWithDuration(animation->getDuration() * static_cast<float>(std::max(1u, animation->getLoops())));
    return finish(a);
}

Animate::~Animate() = default;

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame shown yet, so the first update sets one even if its index is 0.
    lastFrame_ = -1;
    executedLoops_ = 0;
    originalFrame_.reset();
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) {
        logTagged("engine", "Animate: target is not a sprite, nothing shown");
        return;
    }
    if (animation_->getRestoreOriginalFrame() && sprite->getSpriteFrame()) {
        originalFrame_ = sprite->getSpriteFrame();
    }
}

void Animate::stop() {
    // The frame must go back before the base stop() clears target_.
    if (target_ && animation_->getRestoreOriginalFrame() && originalFrame_) {
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setSpriteFrame(originalFrame_.get());
    }
    originalFrame_.reset();
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    const auto& frames = animation_->getFrames();
    const int n = static_cast<int>(frames.size());
    if (n == 0) return;
    const unsigned loops = std::max(1u, animation_->getLoops());
    // Frame boundaries fall on sums of float steps: nudge so that a boundary reached counts.
    constexpr float kNudge = 1e-4f;
    if (t < 1.f && loops > 1) {
        // With 2 loops of 4 frames, t = 0.625 gives loop 1 and a t of 0.25 within it, hence frame
        // 1. The min and max below absorb the nudge where it crosses a loop boundary early.
        const float lt = t * static_cast<float>(loops) + kNudge;
        const unsigned loop = std::min(loops - 1, static_cast<unsigned>(lt));
        if (loop > executedLoops_) {
            lastFrame_ = -1;
            executedLoops_ = loop;
        }
        t = std::max(0.f, lt - kNudge - static_cast<float>(loop));
    }
    // At t = 1 the last frame stays on show instead of wrapping to the first.
    const int index = t >= 1.f ? n - 1 : std::min(n - 1, static_cast<int>(t * static_cast<float>(n) + kNudge));
    if (index != lastFrame_) {
        lastFrame_ = index;
        sprite->setSpriteFrame(frames[index].get());
    }
}

// The copy shares the Animation object; only the playing state is its own.
Animate* Animate::clone() const { return Animate::create(animation_.get()); }

} // namespace eng
