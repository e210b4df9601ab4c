/*
 * Declares the easing curves and the actions that apply them to another interval action. Each
 * concrete wrapper supplies one curve through ease(), while the shared base does the starting,
 * stopping and forwarding. create() returns an autoreleased wrapper, or null for a null action,
 * and clone() copies the inner action too. No wrapper overrides reverse(), so it yields null and a
 * Sequence holding one cannot be reversed.
 */
#pragma once

#include "engine/action/Action.h"
#include "engine/base/RefPtr.h"

namespace eng {

// Easing curves on t in 0..1 (f(0) = 0, f(1) = 1).
namespace ease {
float quadIn(float t);
float quadOut(float t);
float quadInOut(float t);
// rate > 1 sharpens: t^rate and its mirror forms.
float in(float t, float rate);
float out(float t, float rate);
float inOut(float t, float rate);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float elasticOut(float t, float period);
float elasticIn(float t, float period);
float bounceOut(float t);
float bounceIn(float t);
float backOut(float t);
} // namespace ease

// Wraps an interval action and maps its progress through a curve.
class EaseAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ~EaseAction() override;
    ActionInterval* getInner() const { return inner_.get(); }
protected:
    bool initWithAction(ActionInterval* inner);
    // Called on every update with linear progress; the result may leave 0..1.
    virtual float ease(float t) const = 0;
    RefPtr<ActionInterval> inner_;
};

class EaseIn : public EaseAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
protected:
    float ease(float t) const override;
    float rate_ = 2.f;
};

// Rates above 1 start fast and slow down towards the end.
class EaseOut : public EaseAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
protected:
    float ease(float t) const override;
    float rate_ = 2.f;
};

class EaseInOut : public EaseAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
protected:
    float ease(float t) const override;
    float rate_ = 2.f;
};

class EaseSineInOut : public EaseAction {
public:
    static EaseSineInOut* create(ActionInterval* action);
    EaseSineInOut* clone() const override;
protected:
    float ease(float t) const override;
};

// Overshoots and settles; period in 0..1 of the action (0.3 is the classic spring).
class EaseElasticOut : public EaseAction {
public:
    // The period is a share of the run: 0.3 on a 2 second action makes swings of 0.6 seconds. Zero
    // or less falls back to 0.3.
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut* clone() const override;
protected:
    float ease(float t) const override;
    float period_ = 0.3f;
};

class EaseBounceOut : public EaseAction {
public:
    static EaseBounceOut* create(ActionInterval* action);
    EaseBounceOut* clone() const override;
protected:
    float ease(float t) const override;
};

} // namespace eng
