// Local-to-world transforms, their inverse and bounding boxes.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/ui/ImageMenuItem.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

struct TransformCase {
    const char* what;
    Vec2 position, anchor;
    Size size;
    // Rotation is in degrees, and positive values turn clockwise.
    float scaleX, scaleY, rotation;
    Vec2 local;    // point in the node's space
    Vec2 expected; // the same point in the parent's space
};

class NodeTransform : public EngineTest, public ::testing::WithParamInterface<TransformCase> {};

// The scene adds no offset of its own, so world coordinates can be compared with values given in
// the parent's space. Mapping the result back must give the starting point again, which tests the
// inverse with the same data.
TEST_P(NodeTransform, MapsLocalPointsToParentAndBack) {
    const auto& c = GetParam();
    Node* n = Node::create();
    n->setPosition(c.position);
    n->setAnchorPoint(c.anchor);
    n->setContentSize(c.size);
    n->setScaleX(c.scaleX);
    n->setScaleY(c.scaleY);
    n->setRotation(c.rotation);
    scene->addChild(n);
    const Vec2 world = n->convertToWorldSpace(c.local);
    EXPECT_NEAR(world.x, c.expected.x, 1e-3f) << c.what;
    EXPECT_NEAR(world.y, c.expected.y, 1e-3f) << c.what;
    const Vec2 back = n->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, c.local.x, 1e-3f) << c.what;
    EXPECT_NEAR(back.y, c.local.y, 1e-3f) << c.what;
}

// A point is first taken relative to the anchor, then scaled or turned, then moved to the
// position. For "scale about anchor", (20, 20) less (10, 10) is (10, 10), scaled to (30, 5), which
// lands on (80, 55). For "rotation about anchor", (20, 10) becomes (10, 0), turns to (0, -10) and
// ends at (100, 90).
INSTANTIATE_TEST_SUITE_P(
    Transforms, NodeTransform,
    ::testing::Values(
        TransformCase{"plain", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, {0, 0}, {10, 20}},
        TransformCase{"centre anchor", {100, 100}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, {50, 25}, {100, 100}},
        TransformCase{"centre anchor corner", {100, 100}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, {0, 0}, {50, 75}},
        TransformCase{"scale x only", {0, 0}, {0, 0}, {10, 10}, 2, 1, 0, {10, 10}, {20, 10}},
        TransformCase{"scale about anchor", {50, 50}, {0.5f, 0.5f}, {20, 20}, 3, 0.5f, 0, {20, 20}, {80, 55}},
        TransformCase{"rotation is clockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, {10, 0}, {0, -10}},
        TransformCase{"rotation about anchor", {100, 100}, {0.5f, 0.5f}, {20, 20}, 1, 1, 90, {20, 10}, {100, 90}},
        TransformCase{"flip by negative scale", {30, 0}, {0, 0}, {10, 10}, -1, 1, 0, {10, 0}, {20, 0}}));

TEST_F(EngineTest, NestedTransformsCompose) {
    Node* outer = Node::create();
    outer->setPosition(100.f, 100.f);
    outer->setScale(2.f);
    Node* inner = Node::create();
    inner->setPosition(10.f, 0.f);
    inner->setRotation(90.f);
    outer->addChild(inner);
    scene->addChild(outer);
    // The inner node's transform applies first: (5, 0) turns to (0, -5) and moves to (10, -5). The
    // outer one doubles that to (20, -10) and adds 100 to each, which gives (120, 90).
    const Vec2 p = inner->convertToWorldSpace(Vec2(5.f, 0.f));
    EXPECT_NEAR(p.x, 120.f, 1e-3f);
    EXPECT_NEAR(p.y, 90.f, 1e-3f);
}

// The anchor shifts the parent's own content but is not the origin for its children. Half of 100
// taken from (160, 240) puts the bottom left at (110, 190), and a child at zero sits there.
TEST_F(EngineTest, ChildPositionIsFromTheParentsBottomLeftWhateverItsAnchor) {
    Node* parent = Node::create();
    parent->setContentSize(Size(100.f, 100.f));
    parent->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    parent->setPosition(160.f, 240.f);
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    EXPECT_EQ(child->convertToWorldSpace(Vec2::ZERO), Vec2(110.f, 190.f));
}

// The box is in the parent's space and needs no parent to be computed. A quarter turn swaps the
// sides around the same centre, so 40 x 20 at (80, 90) becomes 20 x 40 at (90, 80).
TEST_F(EngineTest, BoundingBoxCoversTheTransformedContent) {
    Node* n = Node::create();
    n->setContentSize(Size(40.f, 20.f));
    n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    n->setPosition(100.f, 100.f);
    EXPECT_EQ(n->getBoundingBox(), Rect(80.f, 90.f, 40.f, 20.f));
    n->setRotation(90.f);
    const Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.origin.x, 90.f, 1e-3f);
    EXPECT_NEAR(r.origin.y, 80.f, 1e-3f);
    EXPECT_NEAR(r.size.width, 20.f, 1e-3f);
    EXPECT_NEAR(r.size.height, 40.f, 1e-3f);
    n->setScale(2.f, 0.5f);
    n->setRotation(0.f);
    // Scaling gives 80 x 10 around (100, 100), so the corner lies 40 to the left and 5 below.
    EXPECT_EQ(n->getBoundingBox(), Rect(60.f, 95.f, 80.f, 10.f));
}

struct HitCase {
    const char* what;
    float scale, rotation;
    Vec2 touch;
    bool hit;
};

class ItemHitTest : public EngineTest, public ::testing::WithParamInterface<HitCase> {};

// A 40 x 20 item centred at (100, 100), in a parent moved by (10, 0).
TEST_P(ItemHitTest, UsesTheContentRectangleInTheItemsOwnSpace) {
    const auto& c = GetParam();
    Node* parent = Node::create();
    parent->setPosition(10.f, 0.f);
    auto* item = ImageMenuItem::create("", "", nullptr);
    item->setContentSize(Size(40.f, 20.f));
    // The parent's offset of 10 brings the centre to x = 100 in the world, which is the space the
    // touch points are given in.
    item->setPosition(90.f, 100.f);
    item->setScale(c.scale);
    item->setRotation(c.rotation);
    parent->addChild(item);
    scene->addChild(parent);
    EXPECT_EQ(item->hitTest(c.touch), c.hit) << c.what;
}

// Unscaled, the item spans x 80 to 120 and y 90 to 110, with the edge at 120 included. Scale 2
// widens that to 60 to 140, so 139 hits; scale 0.5 narrows it to 90 to 110, so 115 misses. Turned
// by 90 degrees it spans y 80 to 120 and x 90 to 110, so 118 above the centre hits and 115 to the
// side misses.
INSTANTIATE_TEST_SUITE_P(
    Transforms, ItemHitTest,
    ::testing::Values(HitCase{"centre", 1, 0, {100, 100}, true}, HitCase{"right edge", 1, 0, {120, 100}, true},
                      HitCase{"just outside", 1, 0, {121, 100}, false},
                      HitCase{"above", 1, 0, {100, 111}, false},
                      HitCase{"scaled reaches further", 2, 0, {139, 100}, true},
                      HitCase{"scaled down misses", 0.5f, 0, {115, 100}, false},
                      HitCase{"rotated: tall now", 1, 90, {100, 118}, true},
                      HitCase{"rotated: narrow now", 1, 90, {115, 100}, false}));

} // namespace
