#include "engine/action/ActionManager.h"

#include <algorithm>
#include <unordered_map>

#include "engine/action/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {
struct Entry {
    RefPtr<Action> action; // until the entry is swept
    Node* target = nullptr;
    bool removed = false;
};
} // namespace

struct ActionManager::Impl {
    // Stepping order = order of adding. Removed entries are swept after the frame's pass, so
    // that an action being stepped is never freed under its own feet.
    std::vector<std::unique_ptr<Entry>> entries;
    // Live entries of each target, in order of adding.
    std::unordered_map<const Node*, std::vector<Entry*>> byTarget;
    // Flagged entries still in the list; detach raises it and sweep resets it.
    size_t removedCount = 0;
    // A depth rather than a flag, so a nested update cannot sweep entries that the outer pass is
    // still using.
    int updating = 0;

    void detach(Entry* e, bool stopIt) {
        if (e->removed) return;
        e->removed = true;
        ++removedCount;
        auto it = byTarget.find(e->target);
        if (it != byTarget.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), e), v.end());
            if (v.empty()) byTarget.erase(it);
        }
        if (stopIt) e->action->stop();
    }
    void sweep() {
        if (removedCount == 0 || updating > 0) return;
        std::vector<RefPtr<Action>> toRelease;
        auto out = entries.begin();
        for (auto& e : entries) {
            if (e->removed) {
                toRelease.push_back(std::move(e->action));
            } else {
                *out++ = std::move(e);
            }
        }
        entries.erase(out, entries.end());
        removedCount = 0;
        // Releasing may destroy actions whose captures release nodes: do it last.
        toRelease.clear();
    }
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() {
    for (auto& e : impl_->entries) e->removed = true;
    std::vector<std::unique_ptr<Entry>> entries;
    entries.swap(impl_->entries);
    impl_->byTarget.clear();
    for (auto& e : entries) e->action.reset();
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    for (Entry* e : impl_->byTarget[target]) {
        if (e->action.get() == action) return; // already running there
    }
    auto e = std::make_unique<Entry>();
    e->action = action;
    e->target = target;
    Entry* raw = e.get();
    impl_->entries.push_back(std::move(e));
    impl_->byTarget[target].push_back(raw);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& e : impl_->entries) {
        if (!e->removed && e->action.get() == action) {
            impl_->detach(e.get(), true);
            break;
        }
    }
    impl_->sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = impl_->byTarget.find(target);
    if (it == impl_->byTarget.end()) return;
    for (Entry* e : it->second) {
        if (e->action->getTag() == tag) {
            impl_->detach(e, true);
            // Needed because detach has just changed the list being iterated.
            break;
        }
    }
    impl_->sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = impl_->byTarget.find(target);
    if (it != impl_->byTarget.end()) {
        // Iterates over a copy because detach shrinks the original and finally erases it.
        std::vector<Entry*> list = it->second;
        for (Entry* e : list) impl_->detach(e, true);
    }
    impl_->sweep();
}

void ActionManager::forgetTarget(Node* target) {
    auto it = impl_->byTarget.find(target);
    if (it != impl_->byTarget.end()) {
        std::vector<Entry*> list = it->second;
        for (Entry* e : list) impl_->detach(e, false);
    }
    impl_->sweep();
}

void ActionManager::removeAllActions() {
    for (auto& e : impl_->entries) impl_->detach(e.get(), true);
    impl_->sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = impl_->byTarget.find(target);
    if (it == impl_->byTarget.end()) return nullptr;
    for (Entry* e : it->second) {
        if (e->action->getTag() == tag) return e->action.get();
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = impl_->byTarget.find(target);
    return it == impl_->byTarget.end() ? 0 : it->second.size();
}

// With 5 entries of which 2 await the sweep, the result is 3.
size_t ActionManager::getNumberOfRunningActions() const { return impl_->entries.size() - impl_->removedCount; }

void ActionManager::update(float dt) {
    Impl& im = *impl_;
    ++im.updating;
    // Actions added while stepping are stepped in this same pass (their first step is at
    // progress 0), so chains of instant actions finish within the frame.
    for (size_t i = 0; i < im.entries.size(); ++i) {
        Entry* e = im.entries[i].get();
        if (e->removed) continue;
        Node* target = e->target;
        if (!target->isRunning()) continue;
        // Neither may go while the action steps (it may remove its target or itself).
        const RefPtr<Action> action = e->action;
        const RefPtr<Node> keepTarget(target);
        action->step(dt);
        if (!e->removed && action->isDone()) im.detach(e, true);
    }
    --im.updating;
    im.sweep();
}

} // namespace eng
