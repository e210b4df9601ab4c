/*
 * Declares actions that take effect at once: running a callback, removing the target, or switching
 * its visibility. They are made through create(), which returns an autoreleased object, and fit
 * between timed steps in a Sequence.
 */
#pragma once

#include <functional>

#include "engine/action/Action.h"

namespace eng {

class CallFunc : public ActionInstant {
public:
    // An empty fn is accepted; update() then does nothing.
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;
    CallFunc* clone() const override;
protected:
    std::function<void()> fn_;
};

// Calls fn with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    void update(float t) override;
    CallFuncN* clone() const override;
protected:
    // Copied into each clone, so captured pointers are shared between the copies.
    std::function<void(Node*)> fn_;
};

// Removes the target from its parent (with clean-up).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    void update(float t) override;
    RemoveSelf* clone() const override;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
};

} // namespace eng
