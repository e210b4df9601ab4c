/*
 * Keeps a tree of nodes and carries placement, life-cycle calls and drawing down through it. A
 * parent holds one reference to each child, while parent_ is a plain back pointer, cleared on
 * removal or when the parent dies. Changes to placement or order only mark the cached transform or
 * child list stale; visit or a getter brings them up to date. Enter and exit calls go from parent
 * to children and switch running_, which decides whether a change asks for a frame. Actions,
 * timers and listeners are held by NodeServices and its Scheduler, looked up on each use.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/render/RedrawFlag.h"
#include "engine/scene/NodeServices.h"
#include "engine/schedule/Scheduler.h"

namespace eng {

namespace {
// Global arrival counter: equal z keeps insertion order, also across re-parenting.
unsigned int nextOrderOfArrival = 1;

// Snapshot of the children, retained, so that callbacks may change the tree meanwhile.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}
} // namespace

Node::Node() = default;

// Children may outlive this node when something else holds a reference, so each loses its back
// pointer before the release. They get no onExit or cleanup call from here.
Node::~Node() {
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // A node dropped without clean-up must not leave callbacks pointing at it.
    if (NodeServices* services = NodeServices::current()) {
        services->forgetActionsOf(this);
        if (Scheduler* s = services->getScheduler()) s->unscheduleAllForTarget(this);
        services->removeListenersForNode(this);
    }
}

Node* Node::create() { return createInitialised(new Node(), &Node::init); }

void Node::changedLook() const {
    // A node off stage is drawn by nothing; joining a running tree asks for the frame itself.
    if (running_) RedrawFlag::raise();
}

bool Node::init() { return true; }

// --- tree ---

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0, child ? child->tag_ : kInvalidTag); }

// The null check only lets a null child reach the three-argument overload, which logs and ignores
// it.
void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        logTagged("engine", "addChild: null child ignored");
        return;
    }
    if (child == this || child->parent_) {
        logTagged("engine", "addChild: node already has a parent, ignored");
        return;
    }
    // The child has no parent at this point, so it can match only if it is the root of the tree
    // this node is in. Linking it would close a loop, and every walk up parent_ would then run for
    // ever.
    for (Node* p = parent_; p; p = p->parent_) {
        if (p == child) {
            logTagged("engine", "addChild: a node cannot be added under its own descendant");
            return;
        }
    }
    // The reference is taken and the links are set before any callback, so onEnter already sees
    // its parent and siblings.
    child->retain();
    insertChild(child, localZOrder, tag);
    changedLook();
    if (running_) {
        child->onEnter();
        // The child may have been removed again from inside its own onEnter.
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z, int tag) {
    child->parent_ = this;
    child->localZOrder_ = z;
    child->tag_ = tag;
    child->orderOfArrival_ = nextOrderOfArrival++;
    if (!children_.empty()) {
        const Node* last = children_.back();
        // Appending keeps a sorted list sorted unless the new z is below the last one: after z
        // values 0 and 5, another 5 leaves the flag alone and a 3 clears it. The last child has
        // the highest z only while the list is sorted, hence the test of the flag first.
        if (childrenSorted_ && last->localZOrder_ > z) childrenSorted_ = false;
    }
    children_.push_back(child);
}

// Const because it changes only the order of the stored list, not its members. Many z changes
// between two frames cost one sort.
void Node::sortChildren() const {
    if (childrenSorted_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenSorted_ = true;
}

Node* Node::getChildByTag(int tag) const {
    // "First in insertion order", whatever the z.
    Node* found = nullptr;
    // The list may already be in z order, so the first match need not be the oldest. With arrival
    // 1 at z 5 and arrival 2 at z 0 sharing a tag, sorting puts the second in front, yet the first
    // is returned.
    for (Node* c : children_) {
        if (c->tag_ == tag && (!found || c->orderOfArrival_ < found->orderOfArrival_)) found = c;
    }
    return found;
}

// Returns the live list, not a copy: adding or removing children while looping over it invalidates
// the iterators, and a z change followed by another call reorders it.
const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

size_t Node::getChildrenCount() const { return children_.size(); }

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    // The arrival number stays as it was, so a node moved to a z that others share takes its place
    // among them by age, not at the end.
    if (parent_) parent_->childrenSorted_ = false;
    changedLook();
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child || child->parent_ != this) {
        logTagged("engine", "removeChild: node is not a child, nothing removed");
        return;
    }
    // Callbacks below may drop the parent's reference, and the release at the end may be the last
    // one; this keeps the child alive until the method returns.
    RefPtr<Node> keep(child);
    changedLook();
    if (child->running_) {
        // Exit calls and clean-up run while the child is still linked, so they can reach the
        // parent. Without doCleanup its actions and timers stay registered, ready for the node to
        // be added again.
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    // onExit or cleanup may already have taken it out.
    if (child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    Node* child = getChildByTag(tag);
    if (!child) {
        logTagged("engine", "removeChildByTag: no child with tag %d", tag);
        return;
    }
    removeChild(child, doCleanup);
}

void Node::removeAllChildren(bool doCleanup) {
    // Removing a child erases it from children_, so the loop runs over a copy. The parent test
    // skips children that an earlier child's callback took out or moved elsewhere.
    for (auto& child : snapshot(children_)) {
        if (child->parent_ == this) removeChild(child.get(), doCleanup);
    }
}

// The parent's reference may be the last one, so the caller must hold its own to use the node
// afterwards. A node without a parent is still cleaned up when asked.
void Node::removeFromParent(bool doCleanup) {
    if (parent_) {
        parent_->removeChild(this, doCleanup);
    } else if (doCleanup) {
        cleanup();
    }
}

// Covers the whole subtree but leaves links and running_ untouched, so it can also run on a node
// that stays in the tree.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (NodeServices* services = NodeServices::current()) services->removeListenersForNode(this);
    for (auto& child : snapshot(children_)) child->cleanup();
}

// --- attributes ---

// Setters ask for a new frame only when the value really changes: an action setting the
// same position every frame, or a wait, leaves the screen alone.
void Node::setPosition(const Vec2& p) {
    if (p.x == position_.x && p.y == position_.y) return;
    position_ = p;
    dirty_ = true;
    changedLook();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor.x == anchorPoint_.x && anchor.y == anchorPoint_.y) return;
    anchorPoint_ = anchor;
    dirty_ = true;
    changedLook();
}

// The anchor is a fraction of this size, so a resize moves the transform's offset too. The
// anchored point stays at the position: with anchor (0.5, 0.5) the box grows equally on both
// sides.
void Node::setContentSize(const Size& size) {
    if (size.width == contentSize_.width && size.height == contentSize_.height) return;
    contentSize_ = size;
    dirty_ = true;
    changedLook();
}

void Node::setScale(float sx, float sy) {
    if (sx == scaleX_ && sy == scaleY_) return;
    scaleX_ = sx;
    scaleY_ = sy;
    dirty_ = true;
    changedLook();
}

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    dirty_ = true;
    changedLook();
}

void Node::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    changedLook();
}

// Opacity and visibility are no part of the transform, so the cached matrix stays valid and only a
// frame is requested.
void Node::setOpacity(uint8_t opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    changedLook();
}

void Node::setColor(const Color3B& color) {
    if (color.r == color_.r && color.g == color_.g && color.b == color_.b) return;
    color_ = color;
    changedLook();
}

// --- transforms ---

AffineTransform Node::getNodeToParentTransform() const {
    if (dirty_) {
        // Local point -> minus anchor -> scale -> rotate clockwise -> plus position.
        const float radians = rotation_ * 3.14159265358979323846f / 180.f;
        const float cs = std::cos(radians), sn = std::sin(radians);
        AffineTransform t;
        t.a = cs * scaleX_;
        t.b = -sn * scaleX_;
        t.c = sn * scaleY_;
        t.d = cs * scaleY_;
        const float ax = anchorPoint_.x * contentSize_.width;
        const float ay = anchorPoint_.y * contentSize_.height;
        // Chosen so that the anchor lands on the position. For size 100 x 40, anchor (0.5, 0.5),
        // position (200, 100) and rotation 90, the matrix is a = 0, b = -1, c = 1, d = 0 and the
        // anchor offset is (50, 20), giving tx = 180 and ty = 150; the local point (50, 20) then
        // maps to (200, 100).
        t.tx = position_.x - (t.a * ax + t.c * ay);
        t.ty = position_.y - (t.b * ax + t.d * ay);
        transform_ = t;
        dirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // The node's own transform applies first, then each ancestor's going outwards; the order
    // matters because rotation and scale do not commute with translation.
    for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

// Node space starts at the corner of the content box, not at the anchor. Under untransformed
// parents, an unrotated, unscaled 100 x 40 node at (200, 100) with anchor (0.5, 0.5) maps (0, 0)
// to (150, 80).
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// The result is in the parent's space and covers the node's own content size, not its children.
// All four corners are needed because rotation can make any of them the extreme: 100 x 40 turned
// by 90 degrees gives a box of 40 x 100.
Rect Node::getBoundingBox() const {
    const AffineTransform t = getNodeToParentTransform();
    const Vec2 corners[4] = {t.apply({0.f, 0.f}), t.apply({contentSize_.width, 0.f}),
                             t.apply({contentSize_.width, contentSize_.height}), t.apply({0.f, contentSize_.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- life cycle ---

void Node::onEnter() {
    // Set before the children enter, so that a child added from a callback is entered by addChild.
    // The running test in the loop then skips one that was removed and added again meanwhile,
    // which would otherwise enter twice.
    running_ = true;
    if (Scheduler* s = getScheduler()) s->resumeTarget(this);
    for (auto& child : snapshot(children_)) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    for (auto& child : snapshot(children_)) {
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    for (auto& child : snapshot(children_)) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    // Cleared first, so a child added during the exit calls is not entered. Timers are paused
    // rather than removed, and onEnter resumes them.
    running_ = false;
    if (Scheduler* s = getScheduler()) s->pauseTarget(this);
    for (auto& child : snapshot(children_)) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (!action) {
        logTagged("engine", "runAction: null action ignored");
        return nullptr;
    }
    // Not stepped while the node is not running; no explicit pause needed.
    NodeServices* services = NodeServices::current();
    if (!services) {
        logTagged("engine", "runAction: no director runs actions, ignored");
        return nullptr;
    }
    services->addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    if (NodeServices* services = NodeServices::current()) services->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    NodeServices* services = NodeServices::current();
    if (action && services) services->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (NodeServices* services = NodeServices::current()) services->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    const NodeServices* services = NodeServices::current();
    return services ? services->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    const NodeServices* services = NodeServices::current();
    return services ? services->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- scheduling ---

void Node::scheduleUpdate() {
    if (Scheduler* s = getScheduler()) s->scheduleUpdate(this, 0);
}

void Node::unscheduleUpdate() {
    if (Scheduler* s = getScheduler()) s->unscheduleUpdate(this);
}

bool Node::isUpdateScheduled() const {
    const Scheduler* s = getScheduler();
    return s && s->isUpdateScheduled(this);
}

void Node::update(float) {}

// Timers from here and from schedule use the same kind of key, so unschedule and isScheduled find
// either by its name.
void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& name) {
    scheduleKeyed(ScheduleKey::named(name), std::move(fn), 0.f, 0, delay);
}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& name) {
    // The interval is passed as the delay too, so the first call waits a full interval instead of
    // coming at once.
    scheduleKeyed(ScheduleKey::named(name), std::move(fn), interval, -1, interval);
}

void Node::unschedule(const std::string& name) { unscheduleKeyed(ScheduleKey::named(name)); }

bool Node::isScheduled(const std::string& name) const { return isScheduledKeyed(ScheduleKey::named(name)); }

void Node::unscheduleAllCallbacks() {
    if (Scheduler* s = getScheduler()) s->unscheduleAllForTarget(this);
}

void Node::scheduleKeyed(const ScheduleKey& key, std::function<void(float)> fn, float interval, int repeat,
                         float delay) {
    if (Scheduler* s = getScheduler()) s->schedule(this, key, std::move(fn), interval, repeat, delay);
}

void Node::unscheduleKeyed(const ScheduleKey& key) {
    if (Scheduler* s = getScheduler()) s->unschedule(this, key);
}

bool Node::isScheduledKeyed(const ScheduleKey& key) const {
    const Scheduler* s = getScheduler();
    return s && s->isScheduled(this, key);
}

// Null when there are no services; the callers here test for it, so scheduling then does nothing,
// without a log message.
Scheduler* Node::getScheduler() const {
    NodeServices* services = NodeServices::current();
    return services ? services->getScheduler() : nullptr;
}

// --- drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity) {
    if (!visible_) return;
    const AffineTransform world = getNodeToParentTransform().then(parentToWorld);
    const float opacity = parentOpacity * (static_cast<float>(opacity_) / 255.f);
    // The first loop stops at the first child with z 0 or more, so the list must be in order by
    // now. With z values -1, 0 and 2, the first child is drawn behind this node and the other two
    // over it.
    sortChildren();
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(renderer, world, opacity);
    draw(renderer, world, opacity);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, opacity);
}

// Draws nothing, so a plain node serves to group and place its children.
void Node::draw(Renderer&, const AffineTransform&, float) {}

} // namespace eng
