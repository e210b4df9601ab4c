/*
 * Declares actions that change a node over a set time, plus one that loops without end. A run
 * begins with startWithTarget, goes on through update, where t is the share of the duration from 0
 * to 1, and can be cut off with stop. Run state such as start values and the current step lives in
 * the action object itself, so one object serves one target at a time; clone gives another target
 * its own. The containers hold their inner actions by RefPtr, so these live at least as long as
 * the container.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

namespace eng {

class Animation;

// Every factory returns an autoreleased action (null when its arguments make no sense,
// e.g. an empty sequence). Durations in seconds, positions in the target's parent space.

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;
protected:
    // end_ is an absolute position, so the way to go depends on where the target stands when the
    // run starts. That is why start_ is a field and not an argument of create.
    Vec2 start_, end_;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    // A displacement can be turned round without knowing the target. An absolute move cannot, so
    // MoveTo declares no reverse of its own.
    MoveBy* reverse() const override;
protected:
    Vec2 delta_, start_, previous_;
};

// A parabolic hop: `jumps` arcs of `height` points while moving to / by the target.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
protected:
    Vec2 delta_, start_, previous_;
    float height_ = 0.f;
    int jumps_ = 1;
};

// Declares no update, so JumpBy's moves the target here too. Only the start differs: the distance
// to an absolute position is known once there is a target.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    JumpTo* clone() const override;
    // Hides JumpBy's reverse, since the way back from an absolute position is unknown before the
    // run. Callers must check for null before using the result.
    JumpTo* reverse() const override { return nullptr; }
protected:
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;
protected:
    float startX_ = 1.f, startY_ = 1.f, endX_ = 1.f, endY_ = 1.f;
};

// Inherits update from ScaleTo and has its own startWithTarget, because a relative factor gives an
// end scale only together with the target's current one.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
protected:
    float byX_ = 1.f, byY_ = 1.f;
};

// Degrees, clockwise.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;
protected:
    float start_ = 0.f, end_ = 0.f, diff_ = 0.f;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
protected:
    float start_ = 0.f, delta_ = 0.f;
};

// Opacity 0-255.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;
protected:
    // Subtracting these promotes to int, so a falling fade gives a negative difference, e.g. 0 -
    // 255 = -255. Stored back in a uint8_t it would wrap to 1.
    uint8_t from_ = 255, to_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    // Leaves the target alone; only the duration counts, which makes a gap between the steps of a
    // Sequence.
    void update(float) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

// Runs the actions one after the other; a zero-length step finishes in the same frame.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    // Action types may be mixed, as each pointer converts to FiniteTimeAction* while the vector is
    // built. A bare nullptr among the later arguments does not compile, so the list takes no null
    // terminator.
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    ~Sequence() override;
protected:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // Same index as actions_. Steps of 1 s and 3 s give 0.25 and 1; a zero-length step has the
    // same end as the step before it.
    std::vector<float> ends_;                // cumulative end of each step, 0..1
    int current_ = -1;
};

// Runs the actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    ~Spawn() override;
protected:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // Same index as actions_. A 1 s child beside a 2 s one is through at t = 0.5 and must not be
    // completed again later in the run.
    std::vector<bool> finished_;             // children already completed this run
};

// Runs the inner action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;
    Repeat* clone() const override;
    ~Repeat() override;
protected:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1, total_ = 0;
};

// Runs the inner action again and again; never done.
class RepeatForever : public Action {
public:
    // The result is an Action without a duration, so it cannot be passed to Sequence, Spawn or
    // Repeat, which take a FiniteTimeAction.
    static RepeatForever* create(ActionInterval* action);
    void startWithTarget(Node* target) override;
    // Works from elapsed seconds, as an endless action has no length of which t could be a share.
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    ~RepeatForever() override;
protected:
    RefPtr<ActionInterval> inner_;
};

// Shows the frames of an animation on a Sprite target.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    // Borrowed pointer: the action keeps its own reference, so a caller that outlives it needs
    // another.
    Animation* getAnimation() const { return animation_.get(); }
    ~Animate() override;
protected:
    RefPtr<Animation> animation_;
    int lastFrame_ = -1;
    unsigned executedLoops_ = 0;
    RefPtr<class SpriteFrame> originalFrame_; // while running
};

} // namespace eng
