// Scheduler rules: per-frame updates, repeating and one-shot callbacks, keys, order, pausing.
#include "engine/schedule/Scheduler.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::Probe;

namespace {

class SchedulerTest : public EngineTest {
protected:
    // Joining the running scene journals an enter, so the journal is emptied before the test
    // proper. That also drops entries of probes made earlier.
    Probe* probe(const std::string& name) {
        Probe* p = Probe::create(&journal, name);
        scene->addChild(p);
        journal.clear();
        return p;
    }
    // Step numbers (1-based, from now) at which `what` was journaled.
    std::vector<int> firings(int frames, const std::string& what) {
        std::vector<int> at;
        for (int i = 1; i <= frames; ++i) {
            // Emptied before each step, so afterwards the journal holds the last step's entries
            // only. A callback that fires twice in one step puts that step's number into the
            // result twice.
            journal.clear();
            steps(1);
            for (auto& j : journal)
                if (j == what) at.push_back(i);
        }
        return at;
    }
};

TEST_F(SchedulerTest, PerFrameUpdateGetsTheFixedStep) {
    Probe* p = probe("p");
    float seen = 0.f;
    p->scheduleUpdate();
    // onUpdate takes no argument, so the step length is read from the director while the update
    // runs.
    p->onUpdate = [&] { seen = director().getAnimationInterval(); };
    steps(3);
    EXPECT_EQ(p->updates, 3);
    EXPECT_FLOAT_EQ(seen, 1.f / 60.f);
}

TEST_F(SchedulerTest, PerFrameUpdateCanStopItself) {
    Probe* p = probe("p");
    p->scheduleUpdate();
    p->onUpdate = [p] {
        // The probe counts an update before calling onUpdate, so the second call sees 2 and the
        // total stays there.
        if (p->updates == 2) p->unscheduleUpdate();
    };
    steps(5);
    EXPECT_EQ(p->updates, 2);
}

// One schedule call and the step numbers, counted from 1, at which it should fire. repeat counts
// the firings after the first, so 1 means two in all.
struct TimingCase {
    const char* what;
    float interval;
    int repeat; // -1 forever, 0 once
    float delay;
    std::vector<int> frames;
};

class TimerTiming : public SchedulerTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TimerTiming, FiresOnTheExpectedFrames) {
    const auto& c = GetParam();
    Probe* p = probe("p");
    // Endless rows use the overload without repeat and delay: their delay is not passed on, and
    // the first firing comes after one interval.
    if (c.repeat < 0)
        p->schedule(&Probe::tick, c.interval);
    else
        p->schedule(&Probe::tick, c.interval, static_cast<unsigned>(c.repeat), c.delay);
    EXPECT_EQ(firings(12, "p:tick"), c.frames) << c.what;
}

// An interval of 3/60 s fires at steps 3, 6, 9 and 12. With a delay of 5/60, an interval of 2/60
// and one repeat, the firings are at 5 and 5 + 2 = 7. A zero interval means every step.
INSTANTIATE_TEST_SUITE_P(
    Scheduler, TimerTiming,
    ::testing::Values(TimingCase{"every frame", 0.f, -1, 0.f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                      TimingCase{"every 3 frames", 3.f / 60.f, -1, 3.f / 60.f, {3, 6, 9, 12}},
                      TimingCase{"twice after a delay", 2.f / 60.f, 1, 5.f / 60.f, {5, 7}},
                      TimingCase{"once after 10 frames", 0.f, 0, 10.f / 60.f, {10}}));

// Half a second is 30 steps. The key counts as scheduled until the callback has fired, then it is
// free again.
TEST_F(SchedulerTest, OneShotFiresOnceAfterItsDelay) {
    Probe* p = probe("p");
    p->scheduleOnce(&Probe::once, 0.5f);
    EXPECT_TRUE(p->isScheduled(&Probe::once));
    EXPECT_EQ(firings(40, "p:once"), std::vector<int>{30});
    EXPECT_FALSE(p->isScheduled(&Probe::once));
}

TEST_F(SchedulerTest, ReschedulingAPendingOneShotKeepsItsDueTime) {
    Probe* p = probe("p");
    p->scheduleOnce(&Probe::once, 10.f / 60.f);
    steps(5);
    p->scheduleOnce(&Probe::once, 10.f / 60.f); // asked again: still due at frame 10
    p->scheduleOnce(&Probe::once, 1.f / 60.f);  // also not sooner
    // Five of the ten frames have passed, so the original due time is five from here. A single
    // entry also shows that neither later request was queued beside it.
    EXPECT_EQ(firings(20, "p:once"), std::vector<int>{5});
}

TEST_F(SchedulerTest, KeysTellMemberFunctionsAndNodesApart) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    a->scheduleOnce(&Probe::once, 2.f / 60.f);
    a->scheduleOnce(&Probe::tick, 2.f / 60.f);
    b->scheduleOnce(&Probe::once, 2.f / 60.f);
    steps(2);
    // Three separate timers survive: one function on two nodes, and two functions on one node. All
    // are due together, so they run in the order they were scheduled.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:once", "a:tick", "b:once"}));
}

TEST_F(SchedulerTest, NamedCallbacksFollowTheSameRules) {
    Probe* p = probe("p");
    int fired = 0;
    p->scheduleOnce([&](float) { ++fired; }, 3.f / 60.f, "later");
    // Adding 100 rather than 1 makes the total tell which of the two callbacks ran.
    p->scheduleOnce([&](float) { fired += 100; }, 1.f / 60.f, "later"); // kept: the first one
    EXPECT_TRUE(p->isScheduled("later"));
    steps(3);
    EXPECT_EQ(fired, 1);
    p->schedule([&](float) { ++fired; }, 0.f, "each");
    steps(2);
    p->unschedule("each");
    steps(2);
    // One from the one-shot and two from the repeating callback; the steps after unschedule add
    // nothing.
    EXPECT_EQ(fired, 3);
}

TEST_F(SchedulerTest, SameFrameCallbacksRunByDueTimeThenSchedulingOrder) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    Probe* c = probe("c");
    // Due within the same step (frame 1 covers 0 < t <= 1/60).
    c->scheduleOnce([&](float) { c->note("late"); }, 1.f / 60.f, "x");
    // Scheduled after c's but due sooner within the step, so it runs first. c and b share a due
    // time, and there the order of the calls decides, not the order the nodes were made in.
    a->scheduleOnce([&](float) { a->note("early"); }, 0.2f / 60.f, "x");
    b->scheduleOnce([&](float) { b->note("late"); }, 1.f / 60.f, "x");
    steps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:early", "c:late", "b:late"}));
}

TEST_F(SchedulerTest, CallbacksOfANodeThatIsNotRunningWaitWithTheirTime) {
    Probe* p = Probe::create(&journal, "p");
    // Off stage no parent holds the probe, so this reference keeps it alive before it is added and
    // while it is removed.
    RefPtr<Probe> keep(p);
    p->scheduleOnce(&Probe::once, 5.f / 60.f); // scheduled before it runs
    steps(10);
    EXPECT_TRUE(journal.empty());
    scene->addChild(p);
    steps(3);
    // Passing false skips the cleanup that would drop the timers. Three of the five frames were
    // used on stage; the ten steps off stage use none.
    p->removeFromParent(false); // 2 frames of delay left
    steps(10);
    scene->addChild(p);
    journal.clear();
    EXPECT_EQ(firings(5, "p:once"), std::vector<int>{2});
}

// Even with no interval or delay, a callback scheduled from within a callback waits for the next
// step. Otherwise a one-shot that schedules itself with zero delay could keep a step from ending.
TEST_F(SchedulerTest, SchedulingInsideACallbackStartsFromTheNextFrame) {
    Probe* p = probe("p");
    int inner = 0;
    p->scheduleOnce(
        [&](float) {
            p->schedule([&](float) { ++inner; }, 0.f, "inner");
            p->scheduleOnce(&Probe::once, 0.f);
        },
        1.f / 60.f, "outer");
    steps(1);
    EXPECT_EQ(inner, 0);
    steps(1);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p:once"), 1);
}

TEST_F(SchedulerTest, OneShotMayScheduleItselfAgain) {
    Probe* p = probe("p");
    int count = 0;
    // The lambda refers to itself through this variable, which must outlive the steps below. The
    // key has to be free by the time the callback runs, or the new request would be ignored as
    // already pending. It fires at steps 2, 4 and 6.
    std::function<void(float)> again = [&](float) {
        if (++count < 3) p->scheduleOnce(again, 2.f / 60.f, "again");
    };
    p->scheduleOnce(again, 2.f / 60.f, "again");
    steps(10);
    EXPECT_EQ(count, 3);
}

TEST_F(SchedulerTest, RepeatingCallbackCanCancelItselfAndOthers) {
    Probe* p = probe("p");
    Probe* q = probe("q");
    // Scheduled before p's callback, so q ticks first in each step and still gets its second tick
    // in the step where p cancels it.
    q->schedule(&Probe::tick, 0.f);
    int n = 0;
    p->schedule(
        [&](float) {
            if (++n == 2) {
                p->unschedule("self");
                q->unschedule(&Probe::tick);
            }
        },
        0.f, "self");
    steps(5);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "q:tick"), 2);
}

TEST_F(SchedulerTest, StoppedLoopFreezesEverything) {
    Probe* p = probe("p");
    p->scheduleUpdate();
    p->scheduleOnce(&Probe::once, 2.f / 60.f);
    director().stopAnimation();
    steps(10);
    EXPECT_EQ(p->updates, 0);
    EXPECT_TRUE(p->isScheduled(&Probe::once));
    director().startAnimation();
    // Stopped steps used none of the delay: the one-shot still needs its full two frames after the
    // restart.
    EXPECT_EQ(firings(2, "p:once"), std::vector<int>{2});
}

// Delays run from 200/600 s down to 1/600 s, ten timers to a step, so order within a step counts
// as well. The even half is cancelled from the middle of the queue. The odd numbers must come out
// falling, and the strict comparison catches one that fires twice. The longest delay is 20 steps,
// within the 25 run.
TEST_F(SchedulerTest, ManyTimersStayOrderedAndCancellable) {
    Probe* p = probe("p");
    std::vector<int> fired;
    for (int i = 0; i < 200; ++i) {
        p->scheduleOnce([&fired, i](float) { fired.push_back(i); }, static_cast<float>(200 - i) / 600.f,
                        "t" + std::to_string(i));
    }
    for (int i = 0; i < 200; i += 2) p->unschedule("t" + std::to_string(i));
    steps(25);
    ASSERT_EQ(fired.size(), 100u);
    for (size_t k = 1; k < fired.size(); ++k) EXPECT_GT(fired[k - 1], fired[k]);
}

TEST_F(SchedulerTest, NodeMovedByAnEarlierCallbackOfTheSameFrameFiresOnce) {
    // m's one-shot and p's repeating tick fall due in the same frame, m's first; it moves p
    // to another parent (exit, then enter) before p's tick runs.
    Probe* m = probe("m");
    Probe* p = probe("p");
    Node* other = Node::create();
    scene->addChild(other);
    m->scheduleOnce(
        [p, other](float) {
            // Leaving the old parent drops its reference; this one carries p over to the new
            // parent. The false argument keeps p's timers.
            RefPtr<Probe> keep(p);
            p->removeFromParent(false);
            other->addChild(p);
        },
        30.f / 60.f, "move");
    p->schedule(&Probe::tick, 30.f / 60.f);
    // Timers of a bystander due every frame after it, so the queue is deep.
    Probe* q = probe("q");
    std::vector<int> late;
    // The director raises its frame count after the timers have run, so in step f it still reads f
    // - 1, hence the + 1.
    for (int f = 31; f <= 120; ++f)
        q->scheduleOnce([f, &late](float) { if (static_cast<int>(director().getTotalFrames()) + 1 != f) late.push_back(f); },
                        static_cast<float>(f) / 60.f, "at" + std::to_string(f));
    // A tick run twice in the step of the move would show as 30 listed twice, a lost one as a gap.
    EXPECT_EQ(firings(120, "p:tick"), (std::vector<int>{30, 60, 90, 120}));
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(late.empty()) << late.size() << " bystander timers fired late, first " << late.front();
}

} // namespace
