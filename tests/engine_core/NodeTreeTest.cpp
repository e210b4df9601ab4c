// Tree order, tags, running state and removal.
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/action/IntervalActions.h"
#include "engine/scene/Layer.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::Probe;

namespace {

// The names come back in the order getChildren() keeps, so comparing them with a list checks the
// sorted sibling order and not just which children are present.
std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (const Node* c : parent->getChildren()) out.push_back(c->getName());
    return out;
}

struct OrderCase {
    std::vector<std::pair<std::string, int>> adds; // name, z
    std::vector<std::string> expected;
};

class ChildOrder : public EngineTest, public ::testing::WithParamInterface<OrderCase> {};

// Children sort by ascending z, and equal z keeps the order of adding. In the third case b and e
// (-1) come first, then d (0), then a and c (1), which gives b, e, d, a, c.
TEST_P(ChildOrder, ByZThenInsertion) {
    Node* parent = Node::create();
    for (auto& [name, z] : GetParam().adds) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
    }
    EXPECT_EQ(names(parent), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tree, ChildOrder,
    ::testing::Values(OrderCase{{{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}},
                      OrderCase{{{"a", 2}, {"b", 1}, {"c", 0}}, {"c", "b", "a"}},
                      OrderCase{{{"a", 1}, {"b", -1}, {"c", 1}, {"d", 0}, {"e", -1}}, {"b", "e", "d", "a", "c"}},
                      OrderCase{{{"a", 5}, {"b", 5}, {"c", -5}, {"d", 5}}, {"c", "a", "b", "d"}}));

// Ties go back to the order of adding, not to the position a child holds at the moment. Raising a
// to 1 gives b, c, a; dropping it to 0 again puts it in front of b and c, where a plain stable
// sort of the current list would leave it last.
TEST_F(EngineTest, ChangingZReordersStably) {
    Node* parent = Node::create();
    for (const char* n : {"a", "b", "c"}) {
        Node* c = Node::create();
        c->setName(n);
        parent->addChild(c);
    }
    parent->getChildren()[0]->setLocalZOrder(1);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"b", "c", "a"}));
    // Index 2 is a again, because the previous change has already moved it to the end.
    parent->getChildren()[2]->setLocalZOrder(0);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"a", "b", "c"}));
}

// The second node sorts to the front with z -10, yet the lookup returns the one added first.
// Removal by tag takes out that single match, so the same tag then finds the second node.
TEST_F(EngineTest, TagLookupFindsFirstInsertedWhateverTheZ) {
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    parent->addChild(first, 10, 7);
    parent->addChild(second, -10, 7);
    EXPECT_EQ(parent->getChildByTag(7), first);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), second);
    // No frame has ended yet, so the pool still holds the removed node and its tag can be read.
    EXPECT_EQ(first->getTag(), 7);
    EXPECT_EQ(Node::create()->getTag(), kInvalidTag);
}

// Building the subtree while it is detached journals nothing; attaching a to the running scene
// enters both nodes, and removing a makes both exit.
TEST_F(EngineTest, EnterAndExitReachTheWholeSubtreeInOrder) {
    Probe* a = Probe::create(&journal, "a");
    a->addChild(Probe::create(&journal, "b"));
    EXPECT_FALSE(a->isRunning());
    scene->addChild(a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(a->getChildren()[0]->isRunning());
    a->removeFromParent();
    // The probe notes after calling the base, so a child's entry shows before its parent's.
    EXPECT_EQ(journal, (std::vector<std::string>{"b:enter", "a:enter", "b:exit", "a:exit"}));
}

// Only a running parent passes entry on to a new child. The two entries expected at the end are
// one enter for each probe, made when the parent joins the scene.
TEST_F(EngineTest, AddingUnderADetachedParentDoesNotEnter) {
    Probe* parent = Probe::create(&journal, "p");
    parent->addChild(Probe::create(&journal, "c"));
    EXPECT_TRUE(journal.empty());
    scene->addChild(parent);
    EXPECT_EQ(journal.size(), 2u);
}

// Cleanup has to reach the child even though only its parent is removed. The child is given one of
// each kind of pending work: a timed callback, a per-frame update and an action.
TEST_F(EngineTest, RemovalWithCleanupStopsActionsAndCallbacksOfTheSubtree) {
    Probe* parent = Probe::create(&journal, "p");
    Probe* child = Probe::create(&journal, "c");
    parent->addChild(child);
    scene->addChild(parent);
    // Removal drops the scene's reference, so these keep both nodes alive for the queries that
    // follow.
    RefPtr<Probe> keepParent(parent), keepChild(child);
    child->schedule(&Probe::tick, 0.f);
    child->scheduleUpdate();
    child->runAction(MoveBy::create(1.f, Vec2(10.f, 0.f)));
    parent->removeFromParent(true);
    EXPECT_FALSE(child->isScheduled(&Probe::tick));
    EXPECT_FALSE(child->isUpdateScheduled());
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(parent->getParent(), nullptr);
}

TEST_F(EngineTest, RemovalWithoutCleanupKeepsCallbacksForLater) {
    Probe* node = Probe::create(&journal, "n");
    scene->addChild(node);
    // Without this reference the node would be freed during the steps below, since by then neither
    // the scene nor the pool would hold it.
    RefPtr<Probe> keep(node);
    node->schedule(&Probe::tick, 0.f);
    node->removeFromParent(false);
    // Drops the enter and exit entries, so that anything found after the steps must come from the
    // tick.
    journal.clear();
    steps(3);
    EXPECT_TRUE(journal.empty()); // not running: nothing fires
    scene->addChild(node);
    // Drops the new enter entry; the two steps then add one tick each, from the schedule made
    // before the removal.
    journal.clear();
    steps(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"n:tick", "n:tick"}));
}

TEST_F(EngineTest, LayerAndSceneAreWindowSizedAtTheBottomLeft) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(320.f, 480.f));
    EXPECT_EQ(layer->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(scene->getContentSize(), Size(320.f, 480.f));
    EXPECT_EQ(Node::create()->getAnchorPoint(), Vec2::ZERO);
}

TEST_F(EngineTest, RemoveAllChildrenEmptiesAndReleases) {
    const int before = Probe::alive;
    for (int i = 0; i < 5; ++i) scene->addChild(Probe::create(&journal, "p"));
    // Ending a frame drains the pool and leaves the scene as the sole owner. Without it the pool
    // would keep the five probes alive after their removal and the last check would fail.
    steps(1);
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(Probe::alive, before);
}

} // namespace
