/*
 * Curve formulas, and the wrappers that run an interval action through them. The wrapper keeps the
 * clock: its inherited step() turns elapsed time into t, update() bends t with the subclass's
 * ease() and hands the result to the inner action's update(). The inner action has start and stop
 * passed on to it but no step(), so its own elapsed time stays at 0.
 */
#include "engine/action/Easing.h"

#include <cmath>

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979323846f;
} // namespace

namespace ease {

float quadIn(float t) { return t * t; }

float quadOut(float t) { return -t * (t - 2.f); }

float quadInOut(float t) {
    t *= 2.f;
    if (t < 1.f) return 0.5f * t * t;
    t -= 1.f;
    return -0.5f * (t * (t - 2.f) - 1.f);
}

float in(float t, float rate) { return std::pow(t, rate); }

// The inverse of in() at the same rate: with rate 2, t = 0.25 gives 0.5, and in() takes 0.5 back
// to 0.25.
float out(float t, float rate) { return std::pow(t, 1.f / rate); }

float inOut(float t, float rate) {
    t *= 2.f;
    if (t < 1.f) return 0.5f * std::pow(t, rate);
    return 1.f - 0.5f * std::pow(2.f - t, rate);
}

float sineIn(float t) { return 1.f - std::cos(t * kPi / 2.f); }

float sineOut(float t) { return std::sin(t * kPi / 2.f); }

float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1.f); }

float elasticOut(float t, float period) {
    // The ends are pinned because the formula only comes close: at t = 1 with period 0.3 it yields
    // about 1.0005.
    if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
    if (period <= 0.f) period = 0.3f;
    // A shift of a quarter period starts the sine at -1, which cancels the + 1 at t = 0.
    const float s = period / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * kPi / period) + 1.f;
}

float elasticIn(float t, float period) {
    if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
    if (period <= 0.f) period = 0.3f;
    const float s = period / 4.f;
    t -= 1.f;
    return -std::pow(2.f, 10.f * t) * std::sin((t - s) * 2.f * kPi / period);
}

// Four arcs of equal steepness that meet at 1; 7.5625 is 2.75 squared, so the first arc reaches 1
// at t = 1 / 2.75. The later arcs dip to 0.75, 0.9375 and 0.984375, so each bounce is smaller than
// the one before.
float bounceOut(float t) {
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float bounceIn(float t) { return 1.f - bounceOut(1.f - t); }

// Passes 1 before settling: t = 0.5 already gives about 1.088.
float backOut(float t) {
    constexpr float overshoot = 1.70158f;
    t -= 1.f;
    return t * t * ((overshoot + 1.f) * t + overshoot) + 1.f;
}

} // namespace ease

// --- EaseAction ---

bool EaseAction::initWithAction(ActionInterval* inner) {
    if (!inner) return false;
    inner_ = inner;
    // The length is copied once; a later setDuration() on the inner action does not reach the
    // wrapper.
    return initWithDuration(inner->getDuration());
}

EaseAction::~EaseAction() = default;

void EaseAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseAction::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// Curves such as elasticOut hand on values above 1: a MoveTo then runs past its end and comes
// back, while a Sequence completes all its steps at the first such value.
void EaseAction::update(float t) { inner_->update(ease(t)); }

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    auto* e = new EaseIn();
    e->rate_ = rate;
    e->initWithAction(action);
    return static_cast<EaseIn*>(e->autorelease());
}
// The inner action is cloned too, since it holds the state of one run on one node.
EaseIn* EaseIn::clone() const { return EaseIn::create(inner_->clone(), rate_); }
float EaseIn::ease(float t) const { return ease::in(t, rate_); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    auto* e = new EaseOut();
    e->rate_ = rate;
    e->initWithAction(action);
    return static_cast<EaseOut*>(e->autorelease());
}
EaseOut* EaseOut::clone() const { return EaseOut::create(inner_->clone(), rate_); }
float EaseOut::ease(float t) const { return ease::out(t, rate_); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    auto* e = new EaseInOut();
    e->rate_ = rate;
    e->initWithAction(action);
    return static_cast<EaseInOut*>(e->autorelease());
}
EaseInOut* EaseInOut::clone() const { return EaseInOut::create(inner_->clone(), rate_); }
float EaseInOut::ease(float t) const { return ease::inOut(t, rate_); }

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* e = new EaseSineInOut();
    e->initWithAction(action);
    return static_cast<EaseSineInOut*>(e->autorelease());
}
EaseSineInOut* EaseSineInOut::clone() const { return EaseSineInOut::create(inner_->clone()); }
float EaseSineInOut::ease(float t) const { return ease::sineInOut(t); }

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    if (!action) return nullptr;
    auto* e = new EaseElasticOut();
    e->period_ = period;
    e->initWithAction(action);
    return static_cast<EaseElasticOut*>(e->autorelease());
}
EaseElasticOut* EaseElasticOut::clone() const { return EaseElasticOut::create(inner_->clone(), period_); }
float EaseElasticOut::ease(float t) const { return ease::elasticOut(t, period_); }

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* e = new EaseBounceOut();
    e->initWithAction(action);
    return static_cast<EaseBounceOut*>(e->autorelease());
}
EaseBounceOut* EaseBounceOut::clone() const { return EaseBounceOut::create(inner_->clone()); }
float EaseBounceOut::ease(float t) const { return ease::bounceOut(t); }

} // namespace eng
