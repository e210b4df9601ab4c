#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/schedule/ScheduleKey.h"
#include "engine/schedule/ScheduleTarget.h"

namespace eng {

class Action;
class AssetList;
class Renderer;
class Scheduler;

// Base of everything in the scene tree.
// Position is in the parent's space, whose origin is the bottom-left corner of the parent's
// content box; y grows upwards. Default anchor: (0, 0) for Node, Scene, Layer, ColorLayer
// and Menu; (0.5, 0.5) for Sprite, Label and menu items. Scale is per axis, rotation in
// degrees clockwise, opacity 0-255 (multiplied down the tree when drawing), colour a tint.
class Node : public ScheduleTarget {
public:
    static Node* create();

    // --- tree ---
    // Retains the child. z orders drawing and touch among siblings; equal z keeps insertion order.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    // First child in insertion order with the tag, or null.
    Node* getChildByTag(int tag) const;
    // Children sorted by (z, insertion order). Valid until the tree changes.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const;
    Node* getParent() const { return parent_; }
    // Does nothing when the node is not a child. cleanup stops the actions and scheduled
    // callbacks of the whole removed subtree. Safe from inside any callback, also on itself.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeFromParentAndCleanup(bool cleanup) { removeFromParent(cleanup); }
    // Stops actions and scheduled callbacks of this node and its subtree.
    virtual void cleanup();

    // --- attributes ---
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    int getLocalZOrder() const { return localZOrder_; }
    void setLocalZOrder(int z);
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    // Anchor in units of the content size (0..1 on each axis).
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    // Content size in points, before scale.
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    virtual void setScaleX(float s) { setScale(s, scaleY_); }
    virtual void setScaleY(float s) { setScale(scaleX_, s); }
    // The x scale when the axes differ.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise (as seen on screen).
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool v);
    bool isVisible() const { return visible_; }
    // 0-255.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    // Tint multiplied into the node's own colours.
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }

    // --- transforms ---
    // Maps this node's local space (origin at the bottom-left of its content box) to the parent's.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content box in the parent's space (axis-aligned bounds after transform).
    Rect getBoundingBox() const;

    // --- life cycle ---
    // Called when the node joins / leaves a running scene; overriders call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const override { return running_; }

    // --- actions ---
    // The node's action manager owns the running action; returns it (valid while it runs).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling (fires only while the node is running) ---
    // Per-frame update(dt) with dt = the director's fixed step in seconds.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    void update(float dt) override;

    // Member callbacks; interval and delay in seconds. A repeating callback fires every
    // `interval` (0 = every frame). A pending one-shot with the same key keeps its due time.
    template <class T>
    void schedule(void (T::*fn)(float), float interval) {
        scheduleKeyed(ScheduleKey::of(fn), bindMember(fn), interval, -1, interval);
    }
    template <class T>
    void schedule(void (T::*fn)(float), float interval, unsigned repeat, float delay) {
        scheduleKeyed(ScheduleKey::of(fn), bindMember(fn), interval, static_cast<int>(repeat), delay);
    }
    template <class T>
    void scheduleOnce(void (T::*fn)(float), float delay) {
        scheduleKeyed(ScheduleKey::of(fn), bindMember(fn), 0.f, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*fn)(float)) { unscheduleKeyed(ScheduleKey::of(fn)); }
    template <class T>
    bool isScheduled(void (T::*fn)(float)) const { return isScheduledKeyed(ScheduleKey::of(fn)); }

    // Named std::function callbacks, same rules.
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& name);
    void schedule(std::function<void(float)> fn, float interval, const std::string& name);
    void unschedule(const std::string& name);
    bool isScheduled(const std::string& name) const;
    void unscheduleAllCallbacks();

    // repeat: -1 forever, 0 once, n = n + 1 times.
    void scheduleKeyed(const ScheduleKey& key, std::function<void(float)> fn, float interval, int repeat,
                       float delay);
    void unscheduleKeyed(const ScheduleKey& key);
    bool isScheduledKeyed(const ScheduleKey& key) const;

    // The scheduler of the node's callbacks (NodeServices), or null when none is installed.
    Scheduler* getScheduler() const;

    // --- drawing ---
    // Visits children with z < 0, draws itself, then the others; skipped when invisible.
    // parentOpacity is 0-1, the product of the ancestors' opacities.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity);
    // Emits this node's own quads; world maps local points to design points.
    virtual void draw(Renderer& renderer, const AffineTransform& world, float opacity);

    // --- loading ahead ---
    // What the node will load after it is built: pictures it will switch to, animations it
    // will play, windows it will open, sheets, particles and sounds, named from the same
    // tables the code draws from. The director asks every node of a new scene while it is
    // built and loads the lot during the fade-in (ScenePreloader), so no later frame waits
    // for a file. What the node already shows needs no listing.
    virtual void listAssets(AssetList&) const {}

    // --- introspection for the QA driver's tree dump ---
    virtual const char* getTypeName() const { return "Node"; }
    // Picture file or frame name shown by the node, or empty.
    virtual std::string getPictureName() const { return {}; }

protected:
    Node();
    ~Node() override;
    virtual bool init();
    // A change to how the node looks: while it is on stage, the next frame must be drawn
    // (Director::requestRedraw). Subclasses call it for what their own setters change.
    void changedLook() const;

private:
    template <class T>
    std::function<void(float)> bindMember(void (T::*fn)(float)) {
        T* self = static_cast<T*>(this);
        return [self, fn](float dt) { (self->*fn)(dt); };
    }
    void sortChildren() const;
    void insertChild(Node* child, int z, int tag);

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenSorted_ = true;
    unsigned int orderOfArrival_ = 0;
    int localZOrder_ = 0;
    int tag_ = -1;
    std::string name_;
    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool running_ = false;
    mutable bool dirty_ = true;
    mutable AffineTransform transform_; // node-to-parent, rebuilt when dirty_
};

// Tag value of a node that was given none.
constexpr int kInvalidTag = -1;

} // namespace eng
