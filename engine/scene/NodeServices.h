#pragma once

#include <cstddef>

#include "engine/base/Geometry.h"

namespace eng {

class Action;
class Node;
class Scheduler;

// What a node needs from the engine around it without owning it: the scheduler of its
// callbacks, the runner of its actions and the dispatch that holds its touch listeners
// (the last two live in layers above the nodes), and the design size that scenes and
// layers take. The director installs its own for as long as it runs (from program start);
// a node that finds none schedules and runs nothing and has nothing to forget.
class NodeServices {
public:
    // The design area before a view gives one, in points.
    static constexpr Size kDefaultDesignSize{320.f, 480.f};

    // The services in use, or null.
    static NodeServices* current();
    // current()'s design size, or the default without services.
    static Size currentDesignSize();
    // Not owned; null uninstalls. The director hands over to fresh services on reset.
    static void install(NodeServices* services);

    virtual Scheduler* getScheduler() = 0;

    // The node's actions, as the action manager runs them.
    virtual void addAction(Action* action, Node* target) = 0;
    virtual void removeAction(Action* action) = 0;
    virtual void removeActionByTag(int tag, Node* target) = 0;
    virtual void removeAllActionsFromTarget(Node* target) = 0;
    virtual Action* getActionByTag(int tag, const Node* target) const = 0;
    virtual size_t getNumberOfRunningActionsInTarget(const Node* target) const = 0;
    // The node is going: its actions are dropped without being stopped.
    virtual void forgetActionsOf(Node* target) = 0;

    // Touch listeners tied to the node are removed.
    virtual void removeListenersForNode(Node* node) = 0;

    // The design area in points (the view's design resolution).
    virtual Size getDesignSize() const = 0;

protected:
    ~NodeServices() = default;
};

} // namespace eng
