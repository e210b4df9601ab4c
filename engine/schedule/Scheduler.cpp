/*
 * Advances a clock by the given step and then runs named functions, per-frame target updates and
 * due timers, in that order. A pending timer sits in a map by target and key, and while its target
 * runs also in a queue ordered by due time; pausing takes it off the queue and stores the time
 * left. Each phase walks its own list of shared entries, so callbacks can change the live
 * containers meanwhile, and flags on timers and update entries tell the loops what to skip.
 */
#include "engine/schedule/Scheduler.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"

namespace eng {

namespace {
// Due times are sums of float steps; anything this close counts as due.
constexpr double kDueEpsilon = 1e-5;

// due is a point on the scheduler's clock and counts while the timer is queued; remaining is a
// span and counts while it is paused. due and seq form the sort key of the queue, so a timer must
// be dequeued before either changes.
struct Timer {
    ScheduleTarget* target = nullptr;
    ScheduleKey key;
    std::function<void(float)> fn;
    float interval = 0.f;
    float delay = 0.f;
    int repeatsLeft = 0; // -1 forever
    double due = 0.0;
    double remaining = 0.0; // while paused
    uint64_t seq = 0;
    bool paused = false;
    bool queued = false;
    bool cancelled = false;
    bool fired = false;
};
using TimerPtr = std::shared_ptr<Timer>;

// seq is unique, so timers with equal due times never compare equal and the set keeps them all.
struct DueOrder {
    bool operator()(const TimerPtr& a, const TimerPtr& b) const {
        if (a->due != b->due) return a->due < b->due;
        return a->seq < b->seq;
    }
};

struct TargetKey {
    const ScheduleTarget* target;
    ScheduleKey key;
    // Ordering by target first keeps a target's timers side by side, which forTarget relies on.
    // std::less is used because the built-in < promises no order between unrelated pointers.
    bool operator<(const TargetKey& o) const {
        if (target != o.target) return std::less<const ScheduleTarget*>()(target, o.target);
        return key < o.key;
    }
};

// Shared by the map and the lists in use, so setting removed also reaches an update pass already
// under way.
struct UpdateEntry {
    ScheduleTarget* target = nullptr;
    int priority = 0;
    uint64_t seq = 0;
    bool removed = false;
};
using UpdatePtr = std::shared_ptr<UpdateEntry>;
} // namespace

struct Scheduler::Impl {
    double time = 0.0;
    uint64_t nextSeq = 1;
    std::map<TargetKey, TimerPtr> timers;
    std::set<TimerPtr, DueOrder> queue;

    std::unordered_map<const ScheduleTarget*, UpdatePtr> updates;
    std::vector<UpdatePtr> updateOrder; // sorted by (priority, seq); rebuilt when dirty
    bool updateOrderDirty = false;

    std::map<std::string, std::shared_ptr<std::function<void(float)>>> functions;

    void enqueue(const TimerPtr& t) {
        t->queued = true;
        queue.insert(t);
    }
    void dequeue(const TimerPtr& t) {
        if (t->queued) {
            queue.erase(t);
            t->queued = false;
        }
    }
    void cancel(std::map<TargetKey, TimerPtr>::iterator it) {
        TimerPtr t = it->second;
        dequeue(t);
        t->cancelled = true;
        timers.erase(it);
        // The callback may be running right now: its closure is dropped after it returns.
    }
    template <class F>
    void forTarget(const ScheduleTarget* target, F f) {
        auto it = timers.lower_bound(TargetKey{target, ScheduleKey{}});
        while (it != timers.end() && it->first.target == target) {
            // The successor is taken first because f may erase the current entry, as cancel does.
            auto next = std::next(it);
            f(it);
            it = next;
        }
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(ScheduleTarget* target, int priority) {
    if (!target) return;
    auto it = impl_->updates.find(target);
    if (it != impl_->updates.end()) {
        // The same priority keeps the target's place. A different one makes a new entry with a new
        // seq, which puts the target behind those already at that priority.
        if (it->second->priority == priority) return;
        it->second->removed = true;
        impl_->updates.erase(it);
    }
    auto e = std::make_shared<UpdateEntry>();
    e->target = target;
    e->priority = priority;
    e->seq = impl_->nextSeq++;
    impl_->updates.emplace(target, e);
    impl_->updateOrderDirty = true;
}

void Scheduler::unscheduleUpdate(ScheduleTarget* target) {
    auto it = impl_->updates.find(target);
    if (it == impl_->updates.end()) return;
    it->second->removed = true;
    impl_->updates.erase(it);
    impl_->updateOrderDirty = true;
}

bool Scheduler::isUpdateScheduled(const ScheduleTarget* target) const { return impl_->updates.count(target) != 0; }

void Scheduler::schedule(ScheduleTarget* target, const ScheduleKey& key, std::function<void(float)> fn, float interval,
                         int repeat, float delay) {
    if (!target || !fn) return;
    interval = std::max(0.f, interval);
    delay = std::max(0.f, delay);
    auto it = impl_->timers.find(TargetKey{target, key});
    if (it != impl_->timers.end()) {
        Timer& t = *it->second;
        // In other cases the callback, interval and count are replaced, but the next due time
        // stays and the new delay is ignored. A timer due at 5.0 that is given interval 2 still
        // comes due at 5.0, then at 7.0.
        if (t.repeatsLeft == 0 && repeat == 0) return; // pending one-shot keeps its due time
        t.fn = std::move(fn);
        t.interval = interval;
        t.repeatsLeft = repeat;
        return;
    }
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = interval;
    t->repeatsLeft = repeat;
    t->delay = delay;
    t->seq = impl_->nextSeq++;
    impl_->timers.emplace(TargetKey{target, key}, t);
    if (target->isRunning()) {
        t->due = impl_->time + delay;
        impl_->enqueue(t);
    } else {
        // The delay starts to run only when resumeTarget is called.
        t->paused = true;
        t->remaining = delay;
    }
}

void Scheduler::unschedule(ScheduleTarget* target, const ScheduleKey& key) {
    auto it = impl_->timers.find(TargetKey{target, key});
    if (it != impl_->timers.end()) impl_->cancel(it);
}

bool Scheduler::isScheduled(const ScheduleTarget* target, const ScheduleKey& key) const {
    return impl_->timers.count(TargetKey{target, key}) != 0;
}

void Scheduler::unscheduleAllForTarget(ScheduleTarget* target) {
    impl_->forTarget(target, [&](auto it) { impl_->cancel(it); });
    unscheduleUpdate(target);
}

// Named functions are left in place; only timers and target updates go.
void Scheduler::unscheduleAll() {
    while (!impl_->timers.empty()) impl_->cancel(impl_->timers.begin());
    for (auto& [node, e] : impl_->updates) e->removed = true;
    impl_->updates.clear();
    impl_->updateOrderDirty = true;
}

void Scheduler::pauseTarget(ScheduleTarget* target) {
    impl_->forTarget(target, [&](auto it) {
        Timer& t = *it->second;
        // A second pause must not recompute remaining, since the clock has moved on while due has
        // not.
        if (t.paused) return;
        impl_->dequeue(it->second);
        t.paused = true;
        t.remaining = std::max(0.0, t.due - impl_->time);
    });
}

void Scheduler::resumeTarget(ScheduleTarget* target) {
    impl_->forTarget(target, [&](auto it) {
        Timer& t = *it->second;
        if (!t.paused) return;
        t.paused = false;
        // A timer due at 10.0 and paused at 7.5 keeps 2.5 seconds; resumed at 20.0 it comes due at
        // 22.5.
        t.due = impl_->time + t.remaining;
        impl_->enqueue(it->second);
    });
}

void Scheduler::scheduleFunction(const std::string& name, std::function<void(float)> fn) {
    if (!fn) return;
    impl_->functions[name] = std::make_shared<std::function<void(float)>>(std::move(fn));
}

void Scheduler::unscheduleFunction(const std::string& name) { impl_->functions.erase(name); }

void Scheduler::update(float dt) {
    Impl& im = *impl_;
    im.time += dt;

    // 1. Engine functions (the action manager).
    if (!im.functions.empty()) {
        std::vector<std::shared_ptr<std::function<void(float)>>> fns;
        fns.reserve(im.functions.size());
        // Shared pointers are copied so that a function may replace or remove itself while
        // running. One removed by an earlier function still runs in this step.
        for (auto& [name, fn] : im.functions) fns.push_back(fn);
        for (auto& fn : fns) (*fn)(dt);
    }

    // 2. Per-frame updates, in order of priority then of scheduling. Entries added meanwhile
    //    wait for the next frame; removed ones are skipped.
    if (im.updateOrderDirty) {
        im.updateOrder.clear();
        for (auto& [node, e] : im.updates) im.updateOrder.push_back(e);
        std::sort(im.updateOrder.begin(), im.updateOrder.end(), [](const UpdatePtr& a, const UpdatePtr& b) {
            if (a->priority != b->priority) return a->priority < b->priority;
            return a->seq < b->seq;
        });
        im.updateOrderDirty = false;
    }
    if (!im.updateOrder.empty()) {
        std::vector<UpdatePtr> order = im.updateOrder;
        for (auto& e : order) {
            // removed is tested before the target is touched, because an unscheduled target may be
            // gone by now.
            if (e->removed || !e->target->isRunning()) continue;
            RefPtr<ScheduleTarget> keep(e->target);
            e->target->update(dt);
        }
    }

    // 3. Timers due by now, in order of due time then of scheduling. Timers scheduled by
    //    these callbacks fire from the next frame on.
    std::vector<TimerPtr> due;
    // Collecting before firing also limits each timer to one call per step, however short its
    // interval.
    while (!im.queue.empty()) {
        const TimerPtr& first = *im.queue.begin();
        if (first->due > im.time + kDueEpsilon) break;
        TimerPtr t = first;
        im.queue.erase(im.queue.begin());
        t->queued = false;
        due.push_back(std::move(t));
    }
    for (auto& t : due) {
        if (t->cancelled) continue;
        if (t->paused) continue; // its node left meanwhile; resumes from its remaining time
        // Its node left and came back meanwhile, which queued it again: it fires now, once,
        // and must be out of the queue before its due time changes below.
        im.dequeue(t);
        // With repeat 2 the counter reads 2, 1 and 0 over three firings, the third being the last.
        const bool last = t->repeatsLeft == 0;
        // Seconds since the previous firing (or the scheduling), as the callback's dt.
        const float elapsed = t->fired ? t->interval : t->delay;
        t->fired = true;
        if (last) {
            // No longer pending: the callback may schedule the same key anew.
            auto it = im.timers.find(TargetKey{t->target, t->key});
            if (it != im.timers.end() && it->second == t) im.timers.erase(it);
            t->cancelled = true;
        } else {
            if (t->repeatsLeft > 0) --t->repeatsLeft;
            // Counting from the due time, not the clock, prevents drift: due at 1.0 with interval
            // 0.5 and handled at 1.01, the timer is next due at 1.5.
            double next = t->due + t->interval;
            // After a long step missed firings are dropped instead of run in a burst: with the
            // clock at 3.0 and dt 0.1, that timer moves to 3.5. An interval of 0 advances by dt,
            // so it fires once per step.
            if (next <= im.time + kDueEpsilon) next = im.time + std::max<double>(t->interval, dt);
            t->due = next;
            if (!t->target->isRunning()) {
                t->paused = true;
                t->remaining = t->interval;
            } else {
                im.enqueue(t);
            }
        }
        // The timer is already rescheduled or removed at this point, so its callback can cancel it
        // or schedule the same key without the loop undoing that afterwards.
        RefPtr<ScheduleTarget> keep(t->target);
        auto fn = t->fn; // the closure survives an unschedule from inside it
        fn(elapsed > 0.f ? elapsed : dt);
    }
}

double Scheduler::getTime() const { return impl_->time; }

} // namespace eng
