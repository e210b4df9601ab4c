#pragma once

#include "engine/base/Ref.h"

namespace eng {

class Node;

// Something that changes a node over time. The action manager owns running actions.
// Every step gets t in 0..1; a zero-length action completes in the frame it starts.
class Action : public Ref {
public:
    // Called by the action manager when the action starts on target.
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const;
    // dt in seconds since the previous step.
    virtual void step(float dt) = 0;
    // t in 0..1 of the action's own progress.
    virtual void update(float t);
    // A fresh copy that can run on another node (autoreleased).
    virtual Action* clone() const = 0;
    // Reversed copy where that makes sense (MoveBy, ScaleBy, Sequence...), else null.
    virtual Action* reverse() const { return nullptr; }

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = -1;
};

// An action with a length in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
protected:
    float duration_ = 0.f;
};

// Runs over `duration` seconds, feeding update() with elapsed / duration.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;
protected:
    bool initWithDuration(float d);
    float elapsed_ = 0.f;
    bool firstTick_ = true;
};

// Happens at once, in the frame it starts.
class ActionInstant : public FiniteTimeAction {
public:
    void step(float dt) override;
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    ActionInstant* clone() const override = 0;
protected:
    bool done_ = false;
};

} // namespace eng
