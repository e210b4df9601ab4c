#pragma once

#include <memory>
#include <vector>

namespace eng {

class Action;
class Node;

// Owns every running action and steps them once per frame, in the order they were added.
// Actions of a node that is not running are paused. Removing nodes or actions while
// stepping is safe.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains the action and starts it on target.
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    // Drops the target's actions without stopping them (the node is being destroyed).
    void forgetTarget(Node* target);

    // dt in seconds.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
