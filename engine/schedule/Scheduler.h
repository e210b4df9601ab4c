#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/schedule/ScheduleKey.h"
#include "engine/schedule/ScheduleTarget.h"

namespace eng {

// Per-frame updates and timed callbacks of targets (nodes), advanced only by the director's
// step. Callbacks of a target that is not running do not fire (their time does not pass
// either).
// Callbacks due in the same frame run in order of due time, then order of scheduling.
// Scheduling and cancelling cost O(log n).
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // target->update(dt) once per step, in order of priority then of scheduling.
    void scheduleUpdate(ScheduleTarget* target, int priority = 0);
    void unscheduleUpdate(ScheduleTarget* target);
    bool isUpdateScheduled(const ScheduleTarget* target) const;

    // interval/delay in seconds; repeat -1 forever, 0 once, n = n + 1 times. When the key is
    // already pending, a one-shot keeps its due time and a repeating one gets the new interval.
    void schedule(ScheduleTarget* target, const ScheduleKey& key, std::function<void(float)> fn, float interval,
                  int repeat, float delay);
    void unschedule(ScheduleTarget* target, const ScheduleKey& key);
    bool isScheduled(const ScheduleTarget* target, const ScheduleKey& key) const;
    void unscheduleAllForTarget(ScheduleTarget* target);
    // Called by a target on exit / enter: a paused target's timers keep their remaining time.
    void pauseTarget(ScheduleTarget* target);
    void resumeTarget(ScheduleTarget* target);
    void unscheduleAll();

    // Anything not tied to a target (the director's own bookkeeping); runs every step.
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
