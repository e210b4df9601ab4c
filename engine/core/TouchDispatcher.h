#pragma once

#include <memory>

#include "engine/base/Geometry.h"

namespace eng {

class Node;
class TouchListener;

// Routes touches to listeners. Scene-graph listeners hear in drawing order reversed (the
// node drawn on top first), after fixed-priority listeners below 0 and before those above 0.
// A listener whose node is invisible, has an invisible ancestor or is not running hears nothing.
class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Retains the listener until removed; removed with the node's clean-up.
    void addListenerWithSceneGraphPriority(TouchListener* listener, Node* node);
    // priority != 0; lower hears first.
    void addListenerWithFixedPriority(TouchListener* listener, int priority);
    void removeListener(TouchListener* listener);
    void removeListenersForNode(Node* node);
    void removeAllListeners();

    // Hosts feed touches in design points. While disabled (during a fade) touches are dropped
    // and touches in flight are cancelled.
    void touchBegan(int id, const Vec2& p);
    void touchMoved(int id, const Vec2& p);
    void touchEnded(int id, const Vec2& p);
    void touchCancelled(int id, const Vec2& p);
    // The back key, heard in the same order as a touch. False when nobody handled it, and
    // always while disabled (during a fade), as a tap would be dropped.
    bool backPressed();
    void setEnabled(bool enabled);
    bool isEnabled() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
