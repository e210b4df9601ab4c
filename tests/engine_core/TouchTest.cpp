// Touch dispatch: hearing order, swallowing, claiming, invisible and stopped nodes.
#include "engine/core/TouchDispatcher.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/Touch.h"
#include "engine/core/TouchListener.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// Tests send touches straight to the director's dispatcher and read the journal to see who heard
// what, and in which order.
class TouchTest : public EngineTest {
protected:
    TouchDispatcher& touches() { return *director().getTouchDispatcher(); }
    // A listener that journals every phase under `name` and takes the touch when asked to.
    TouchListener* listen(const std::string& name, bool take, bool swallow) {
        auto* l = TouchListener::create();
        // Swallowing and taking are set separately, because a listener may have one without the
        // other.
        l->setSwallowTouches(swallow);
        // The name and the answer are captured by value, since the handlers run long after this
        // call has returned. The returned value is what claims the touch.
        l->onTouchBegan = [this, name, take](Touch*) {
            journal.push_back(name + ":began");
            return take;
        };
        l->onTouchMoved = [this, name](Touch*) { journal.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*) { journal.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*) { journal.push_back(name + ":cancelled"); };
        return l;
    }
    Node* nodeAt(Node* parent, int z, const std::string& name) {
        Node* n = Node::create();
        n->setName(name);
        // The parent retains the node, so the plain pointer returned stays good while the node is
        // in the tree.
        parent->addChild(n, z);
        return n;
    }
    // Both calls use id 1, which is how the end is matched to its beginning.
    void tap() {
        touches().touchBegan(1, Vec2(5, 5));
        touches().touchEnded(1, Vec2(5, 5));
    }
};

// Drawing goes low, child, under, high, and touches are heard in exactly the reverse order. A
// child with negative z is drawn before its parent and so hears after it. The listeners are added
// in a different order, to show that this plays no part here.
TEST_F(TouchTest, NodeDrawnOnTopHearsFirst) {
    Node* low = nodeAt(scene.get(), 0, "low");
    Node* high = nodeAt(scene.get(), 5, "high");
    Node* child = nodeAt(low, 1, "child"); // drawn after low, before high
    Node* under = nodeAt(high, -1, "under"); // drawn before high itself
    touches().addListenerWithSceneGraphPriority(listen("low", false, false), low);
    touches().addListenerWithSceneGraphPriority(listen("high", false, false), high);
    touches().addListenerWithSceneGraphPriority(listen("child", false, false), child);
    touches().addListenerWithSceneGraphPriority(listen("under", false, false), under);
    touches().touchBegan(1, Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"high:began", "under:began", "child:began", "low:began"}));
}

// Negative priorities come before the scene graph and positive ones after it, with lower numbers
// first: -10, -5, graph, 10. Adding them out of order shows that the number decides.
TEST_F(TouchTest, FixedPrioritiesAroundTheSceneGraph) {
    Node* n = nodeAt(scene.get(), 0, "n");
    touches().addListenerWithFixedPriority(listen("after", false, false), 10);
    touches().addListenerWithSceneGraphPriority(listen("graph", false, false), n);
    touches().addListenerWithFixedPriority(listen("first", false, false), -10);
    touches().addListenerWithFixedPriority(listen("second", false, false), -5);
    touches().touchBegan(1, Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"first:began", "second:began", "graph:began", "after:began"}));
}

struct SwallowCase {
    bool topTakes, topSwallows;
    std::vector<std::string> expected;
};

class Swallowing : public TouchTest, public ::testing::WithParamInterface<SwallowCase> {};

// The bottom listener takes every touch it hears and does not swallow, so its entries show
// directly whether the touch got past the top one.
TEST_P(Swallowing, DecidesWhoHearsBelow) {
    const auto& c = GetParam();
    Node* bottom = nodeAt(scene.get(), 0, "bottom");
    Node* top = nodeAt(scene.get(), 1, "top");
    touches().addListenerWithSceneGraphPriority(listen("bottom", true, false), bottom);
    touches().addListenerWithSceneGraphPriority(listen("top", c.topTakes, c.topSwallows), top);
    tap();
    EXPECT_EQ(journal, c.expected);
}

// A touch is kept from the listeners below only if the top one both takes and swallows it. In the
// third case it is set to swallow but refuses the touch, so the bottom one still hears it, and the
// top one gets no end.
INSTANTIATE_TEST_SUITE_P(
    Touch, Swallowing,
    ::testing::Values(SwallowCase{true, true, {"top:began", "top:ended"}},
                      SwallowCase{true, false, {"top:began", "bottom:began", "top:ended", "bottom:ended"}},
                      SwallowCase{false, true, {"top:began", "bottom:began", "bottom:ended"}}));

// Both listeners sit on one node, and the one added later hears first. Refusing at the beginning
// shuts a out of the later phases. After the cancel, id 1 is no longer in progress, so the end
// reaches nobody.
TEST_F(TouchTest, OnlyTheClaimingListenerGetsTheRest) {
    Node* n = nodeAt(scene.get(), 0, "n");
    touches().addListenerWithSceneGraphPriority(listen("a", false, false), n);
    touches().addListenerWithSceneGraphPriority(listen("b", true, false), n);
    touches().touchBegan(1, Vec2(1, 1));
    touches().touchMoved(1, Vec2(2, 2));
    touches().touchCancelled(1, Vec2(2, 2));
    touches().touchEnded(1, Vec2(2, 2)); // already over
    EXPECT_EQ(journal, (std::vector<std::string>{"b:began", "a:began", "b:moved", "b:cancelled"}));
}

struct DeafCase {
    const char* what;
    // Receives the parent as well, so that a case can act on the ancestor and leave the node
    // itself alone.
    std::function<void(Node* parent, Node* node)> apply;
};

class DeafNodes : public TouchTest, public ::testing::WithParamInterface<DeafCase> {};

// The change is made after the listener is added, so the state at the time of the touch has to
// count, not the state at registration. The listener would take the touch if it heard it.
TEST_P(DeafNodes, HearNothing) {
    Node* parent = nodeAt(scene.get(), 0, "parent");
    Node* node = nodeAt(parent, 0, "node");
    // Keeps the node valid in the two cases that remove it from its parent.
    RefPtr<Node> keep(node);
    touches().addListenerWithSceneGraphPriority(listen("node", true, true), node);
    GetParam().apply(parent, node);
    tap();
    EXPECT_TRUE(journal.empty()) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Touch, DeafNodes,
    ::testing::Values(DeafCase{"invisible", [](Node*, Node* n) { n->setVisible(false); }},
                      DeafCase{"invisible ancestor", [](Node* p, Node*) { p->setVisible(false); }},
                      DeafCase{"removed without clean-up", [](Node*, Node* n) { n->removeFromParent(false); }},
                      DeafCase{"removed with clean-up", [](Node*, Node* n) { n->removeFromParent(true); }}));

TEST_F(TouchTest, DisabledListenerIsSkipped) {
    Node* n = nodeAt(scene.get(), 0, "n");
    auto* l = listen("n", true, true);
    // A listener disabled before it is added must stay silent, even though it would take and
    // swallow the touch.
    l->setEnabled(false);
    touches().addListenerWithSceneGraphPriority(l, n);
    tap();
    EXPECT_TRUE(journal.empty());
}

// Switching off ends the claimed touch with a cancel. The first end comes while the dispatcher is
// off, and the second finds no touch with that id, since switching on does not bring the old one
// back.
TEST_F(TouchTest, DisablingTheDispatcherCancelsTouchesInFlight) {
    touches().addListenerWithFixedPriority(listen("l", true, true), -1);
    touches().touchBegan(1, Vec2(1, 1));
    touches().setEnabled(false);
    touches().touchEnded(1, Vec2(1, 1));
    touches().setEnabled(true);
    touches().touchEnded(1, Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"l:began", "l:cancelled"}));
}

TEST_F(TouchTest, TouchKnowsWhereItStartedAndWas) {
    Vec2 start, previous, now;
    auto* l = TouchListener::create();
    l->onTouchBegan = [](Touch*) { return true; };
    // Each move overwrites all three values, so the checks see the second one: the start is still
    // (1, 1), the previous point is that of the first move, and the current one is (4, 5).
    l->onTouchMoved = [&](Touch* t) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        now = t->getLocation();
    };
    touches().addListenerWithFixedPriority(l, 1);
    touches().touchBegan(3, Vec2(1, 1));
    touches().touchMoved(3, Vec2(2, 2));
    touches().touchMoved(3, Vec2(4, 5));
    EXPECT_EQ(start, Vec2(1, 1));
    EXPECT_EQ(previous, Vec2(2, 2));
    EXPECT_EQ(now, Vec2(4, 5));
}

// The removal happens while the dispatcher is calling this very listener, so it must cope with
// losing the listener it is working on.
TEST_F(TouchTest, ListenerMayRemoveItsNodeFromInsideTheHandler) {
    Node* n = nodeAt(scene.get(), 0, "n");
    auto* l = TouchListener::create();
    l->onTouchBegan = [](Touch*) { return true; };
    l->onTouchEnded = [n](Touch*) { n->removeFromParent(); };
    touches().addListenerWithSceneGraphPriority(l, n);
    tap();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Also shows that the removed node's listener is no longer called; its handler would use n
    // again.
    tap(); // nobody left: nothing happens
}

} // namespace
