/*
 * Actions whose whole effect happens in one update() call, whatever t is passed. Targets and
 * callbacks are checked first, so an empty function or a missing target means nothing happens.
 * Where the effect can remove the node or this action, local references keep the objects alive
 * until the call is over.
 */
#include "engine/action/InstantActions.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return static_cast<CallFunc*>(a->autorelease());
}

void CallFunc::update(float) {
    if (!fn_) return;
    // The callback may stop this very action (and drop the closure): call a copy.
    RefPtr<CallFunc> keep(this);
    auto fn = fn_;
    fn();
}

CallFunc* CallFunc::clone() const { return CallFunc::create(fn_); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fn_ = std::move(fn);
    return static_cast<CallFuncN*>(a->autorelease());
}

void CallFuncN::update(float) {
    if (!fn_ || !target_) return;
    // The callback may remove the node and, with it, the last other references to node and action;
    // both must outlive the call.
    RefPtr<CallFuncN> keep(this);
    RefPtr<Node> node(target_);
    auto fn = fn_;
    fn(node.get());
}

CallFuncN* CallFuncN::clone() const { return CallFuncN::create(fn_); }

RemoveSelf* RemoveSelf::create() { return static_cast<RemoveSelf*>((new RemoveSelf())->autorelease()); }

void RemoveSelf::update(float) {
    if (!target_) return;
    // The parent may hold the last reference, so this one keeps the node alive until
    // removeFromParent() has returned.
    RefPtr<Node> node(target_);
    node->removeFromParent(true);
}

RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(); }

Show* Show::create() { return static_cast<Show*>((new Show())->autorelease()); }

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Show* Show::clone() const { return Show::create(); }

Hide* Hide::create() { return static_cast<Hide*>((new Hide())->autorelease()); }

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Hide* Hide::clone() const { return Hide::create(); }

} // namespace eng
