#include "engine/action/Action.h"

#include <algorithm>

namespace eng {

namespace {
// Elapsed times are sums of float steps: this close to the end counts as the end.
constexpr float kEndEpsilon = 1e-4f;
} // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

bool Action::isDone() const { return true; }

void Action::update(float) {}

bool ActionInterval::initWithDuration(float d) {
    duration_ = std::max(0.f, d);
    elapsed_ = 0.f;
    firstTick_ = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.f;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    // The first step shows the start state; time counts from the next one.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0.f;
    } else {
        elapsed_ += dt;
    }
    float t = 1.f;
    if (duration_ > 0.f && elapsed_ < duration_ - kEndEpsilon) t = std::clamp(elapsed_ / duration_, 0.f, 1.f);
    update(t);
}

bool ActionInterval::isDone() const { return !firstTick_ && elapsed_ >= duration_ - kEndEpsilon; }

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1.f);
}

} // namespace eng
