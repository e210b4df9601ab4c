#pragma once

#include <functional>
#include <memory>

#include "engine/scene/Node.h"

namespace eng {

// Per-frame updates and timed callbacks of nodes, advanced only by the director's step.
// Callbacks of a node that is not running do not fire (their time does not pass either).
// Callbacks due in the same frame run in order of due time, then order of scheduling.
// Scheduling and cancelling cost O(log n).
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Node::update(dt) once per step, in order of priority then of scheduling.
    void scheduleUpdate(Node* target, int priority = 0);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    // interval/delay in seconds; repeat -1 forever, 0 once, n = n + 1 times. When the key is
    // already pending, a one-shot keeps its due time and a repeating one gets the new interval.
    void schedule(Node* target, const ScheduleKey& key, std::function<void(float)> fn, float interval,
                  int repeat, float delay);
    void unschedule(Node* target, const ScheduleKey& key);
    bool isScheduled(const Node* target, const ScheduleKey& key) const;
    void unscheduleAllForTarget(Node* target);
    // Called by Node on exit / enter: a paused target's timers keep their remaining time.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void unscheduleAll();

    // Anything not tied to a node (the director's own bookkeeping); runs every step.
    void scheduleFunction(const std::string& name, std::function<void(float)> fn);
    void unscheduleFunction(const std::string& name);

    // Advances time by dt seconds and fires what is due.
    void update(float dt);
    // Seconds advanced so far.
    double getTime() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
