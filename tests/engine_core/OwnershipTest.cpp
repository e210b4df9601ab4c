/*
 * Follows reference-counted objects from their factory through the autorelease pool, parent nodes
 * and RefPtr until they are destroyed, then checks logging, string formatting and random numbers.
 * The lifetime tests note Probe::alive first and compare against that value, because the counter
 * is shared by every test in the program. Ending a frame with steps(1), or calling drain()
 * directly, gives up the pool's references, so counts are read on both sides of that point. The
 * log and random tests change global state and put it back or replace it before they finish.
 */
#include "engine/base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/base/StringFormat.h"

using namespace eng;

namespace enginetest {
// A static counter needs one definition in the test program. The node tree tests read it too.
int Probe::alive = 0;
}

namespace {

using enginetest::EngineTest;
using enginetest::Probe;

// The single reference after creation belongs to the pool, so a raw pointer from a factory is good
// only until the frame ends unless something retains it.
TEST_F(EngineTest, FactoryObjectIsAutoreleasedAndFreedAfterTheFrame) {
    const int before = Probe::alive;
    Probe* p = Probe::create(&journal, "p");
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::instance().contains(p));
    EXPECT_EQ(Probe::alive, before + 1);
    steps(1);
    EXPECT_EQ(Probe::alive, before);
}

TEST_F(EngineTest, ParentRetainsWhatItAddsAndReleasesOnRemoval) {
    const int before = Probe::alive;
    Probe* p = Probe::create(&journal, "p");
    scene->addChild(p);
    // One reference is the pool's and one is the scene's; the step below takes away the first.
    EXPECT_EQ(p->getReferenceCount(), 2u);
    steps(1);
    EXPECT_EQ(Probe::alive, before + 1);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    // This drops the last reference and destroys the probe at once, so p must not be used from
    // here on.
    p->removeFromParent();
    EXPECT_EQ(Probe::alive, before);
}

TEST_F(EngineTest, RefPtrHoldsAndLetsGo) {
    const int before = Probe::alive;
    {
        // The step below drains the pool, which leaves this pointer as the only owner.
        RefPtr<Probe> held(Probe::create(&journal, "p"));
        steps(1);
        EXPECT_EQ(Probe::alive, before + 1);
        RefPtr<Probe> copy = held;
        EXPECT_EQ(held->getReferenceCount(), 2u);
        // A move hands the reference over without retaining again: held and moved make two, and
        // copy ends up empty.
        RefPtr<Probe> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(held->getReferenceCount(), 2u);
    }
    EXPECT_EQ(Probe::alive, before);
}

// Only root is held from outside. Leaving the block frees it, which releases a, which in turn
// releases b, so the count falls by three.
TEST_F(EngineTest, DestroyingAParentFreesTheWholeSubtree) {
    const int before = Probe::alive;
    {
        RefPtr<Probe> root(Probe::create(&journal, "root"));
        Probe* a = Probe::create(&journal, "a");
        root->addChild(a);
        a->addChild(Probe::create(&journal, "b"));
        steps(1);
        EXPECT_EQ(Probe::alive, before + 3);
    }
    EXPECT_EQ(Probe::alive, before);
}

TEST_F(EngineTest, ObjectsAutoreleasedWhileDrainingWaitForTheNextDrain) {
    // The first object hands a second one to the pool while it is being freed.
    class Handover : public Ref {
    public:
        explicit Handover(Ref* next) : next_(next) {}
        ~Handover() override {
            // Passes on the reference taken by retain() in the test. The pool is in the middle of
            // a drain when this runs.
            if (next_) next_->autorelease();
        }
        Ref* next_;
    };
    const int before = Probe::alive;
    Probe* second = Probe::create(&journal, "second");
    second->retain(); // the reference Handover gives away
    // Takes away the factory's reference, so the retained one is all that keeps the probe alive:
    // the count goes from 2 to 1.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(Probe::alive, before + 1);
    (new Handover(second))->autorelease();
    AutoreleasePool::instance().drain();
    // Handover was freed by this drain and put the probe into the pool, but the probe is kept for
    // the following drain instead of being released in the same pass.
    EXPECT_EQ(Probe::alive, before + 1);
    EXPECT_TRUE(AutoreleasePool::instance().contains(second));
    AutoreleasePool::instance().drain();
    EXPECT_EQ(Probe::alive, before);
}

TEST(Log, SinksReceiveTaggedLines) {
    auto sink = std::make_shared<MemoryLogSink>();
    Log::addSink(sink);
    // The tag is global, so it is saved here and restored after the first line is logged.
    const std::string appTag = Log::appTag();
    Log::setAppTag("probe");
    log("Tag,%d", 7);
    Log::setAppTag(appTag);
    logTagged("engine", "clear::%d", 3);
    Log::removeSink(sink);
    log("not seen");
    // Stops the test on a wrong count, since the checks below index into the list. Two lines also
    // proves that nothing arrives after the sink is removed.
    ASSERT_EQ(sink->lines.size(), 2u);
    EXPECT_EQ(sink->lines[0].tag, "probe") << "the application names its own tag";
    EXPECT_EQ(sink->lines[0].text, "Tag,7");
    EXPECT_EQ(sink->lines[1].tag, "engine");
    EXPECT_TRUE(sink->contains("clear::3"));
}

TEST(StringFormat, FormatsAnyLength) {
    EXPECT_EQ(format("question%d_%d_%d_is_clear", 1, 2, 3), "question1_2_3_is_clear");
    const std::string longText(1000, 'x');
    // The result is 1000 characters plus the exclamation mark, which shows that long output is not
    // cut off.
    EXPECT_EQ(format("%s!", longText.c_str()).size(), 1001u);
}

// Sources with equal seeds have to agree on every draw, through both kinds of call. For the other
// seed one difference in 100 rounds is enough, because single values may coincide.
TEST(Random, SeededSourceRepeatsAndStaysInRange) {
    SeededRandom a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.rand();
        EXPECT_EQ(x, b.rand());
        EXPECT_GE(x, 0);
        if (x != c.rand()) differs = true;
        EXPECT_EQ(a.uniform32(), b.uniform32());
        // Keeps c at the same point in its sequence as a and b, so each comparison is between
        // draws of equal position.
        c.uniform32();
    }
    EXPECT_TRUE(differs);
}

TEST(Random, InstalledSourceFeedsTheSeam) {
    Random::install(std::make_unique<SeededRandom>(7));
    const int first = Random::rand();
    const uint32_t second = Random::uniform32();
    // Installing a fresh source with the same seed starts the sequence over, so both draws must
    // repeat.
    Random::install(std::make_unique<SeededRandom>(7));
    EXPECT_EQ(Random::rand(), first);
    EXPECT_EQ(Random::uniform32(), second);
    // Removes the seeded source; rand() must still work and give a non-negative number afterwards.
    Random::install(nullptr);
    EXPECT_GE(Random::rand(), 0);
}

} // namespace
