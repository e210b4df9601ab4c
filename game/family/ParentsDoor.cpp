/*
 * A picture that tells a hold from a tap with one scheduled call. began() starts the wait; if it
 * runs out, opened() calls onOpen_, while lifting, sliding off or a cancelled touch takes the call
 * back through cancelled(). Only a finger lifted early goes on to showNote(). holding_ is true
 * just while a press can still open the door, and the later touch events look at it to know
 * whether the press still counts.
 */
#include "game/family/ParentsDoor.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/common/Buttons.h"
#include "game/common/ParentsLook.h"
#include "game/content/LocalizedString.h"

namespace yomineko {

namespace {
constexpr const char* kPicture = "parents-door.png";
constexpr float kPressedScale = 0.9f;
constexpr float kNoteFontSize = 10.f;
constexpr float kNoteWidth = 150.f;
constexpr float kNoteGap = 4.f;                // under the door
constexpr eng::Color4B kNoteText{61, 27, 15, 255};
constexpr eng::Color4B kNoteBack{255, 255, 255, 220};
constexpr float kNotePadding = 4.f;
constexpr float kNoteSeconds = 2.5f, kNoteFadeSeconds = 0.4f;
constexpr const char* kNoteKey = "parentsDoorNote";
constexpr const char* kNoteFallback = "For parents: hold for two seconds to open";
constexpr int kNoteTag = 1;
// The name under which the wait is scheduled; cancelled() must use the same one to stop it.
constexpr const char* kHoldSchedule = "parentsDoorHold";
} // namespace

void ParentsDoor::listAssetsAhead(eng::AssetList& assets) { assets.addPicture(kPicture); }

ParentsDoor* ParentsDoor::create(std::function<void()> onOpen) {
    auto* door = new ParentsDoor();
    if (!door->initDoor(std::move(onOpen))) {
        // Not yet autoreleased here, so a door that failed to set up is deleted by hand.
        delete door;
        return nullptr;
    }
    door->autorelease();
    return door;
}

bool ParentsDoor::initDoor(std::function<void()> onOpen) {
    if (!init()) return false;
    onOpen_ = std::move(onOpen);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    picture_ = eng::Sprite::create(kPicture);
    if (!picture_) return false;
    // Touches on the picture and, where it is smaller, on an unseen margin round it.
    const eng::Size picture = picture_->getContentSize();
    // Width and height are widened separately: a wide but low picture gets a margin only above and
    // below, with the picture in the middle.
    const eng::Size size(std::max(picture.width, kSmallestTouch), std::max(picture.height, kSmallestTouch));
    setContentSize(size);
    picture_->setPosition(size.width / 2, size.height / 2);
    addChild(picture_);
    return true;
}

void ParentsDoor::onEnter() {
    eng::Node::onEnter();
    // onEnter runs again whenever the door comes back into a running scene; a second listener
    // would handle each touch twice.
    if (listening_) return;
    listening_ = true;
    auto* listener = eng::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t) { return began(t); };
    listener->onTouchMoved = [this](eng::Touch* t) { moved(t); };
    listener->onTouchEnded = [this](eng::Touch* t) { ended(t); };
    listener->onTouchCancelled = [this](eng::Touch*) { cancelled(); };
    eng::Director::getInstance().getTouchDispatcher()->addListenerWithSceneGraphPriority(listener, this);
}

bool ParentsDoor::inside(const eng::Touch* t) const {
    // In node space the door's lower-left corner is (0, 0) whatever its anchor, so the test is
    // against 0 and the content size.
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    const eng::Size s = getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

bool ParentsDoor::began(eng::Touch* t) {
    if (!isVisible() || !inside(t)) return false;
    holding_ = true;
    // Only the picture shrinks. Scaling the door itself would shrink its touch box under the
    // finger, and a press near the edge would count as having slid off.
    picture_->setScale(kPressedScale);
    scheduleOnce([this](float dt) { opened(dt); }, kHoldSeconds, kHoldSchedule);
    return true;
}

// A finger that slides off the door gives up the hold: only a hold on the door opens it.
void ParentsDoor::moved(eng::Touch* t) {
    if (holding_ && !inside(t)) cancelled();
}

void ParentsDoor::ended(eng::Touch*) {
    // After the door has opened, or the finger has slid off, lifting it shows no note.
    if (!holding_) return;
    cancelled();
    showNote();
}

void ParentsDoor::cancelled() {
    holding_ = false;
    picture_->setScale(1.f);
    // Without this a finger lifted after 0.5 seconds would still open the door 1.5 seconds later.
    unschedule(kHoldSchedule);
}

void ParentsDoor::opened(float) {
    // Cleared before the callback, so that lifting the finger afterwards does not count as a short
    // touch. The callback comes last because it may replace the scene the door stands in.
    holding_ = false;
    picture_->setScale(1.f);
    eng::log("parents' door opened");
    if (onOpen_) onOpen_();
}

void ParentsDoor::showNote() {
    // A new tap replaces the note instead of stacking another on it, and its time starts afresh.
    if (auto* old = getChildByTag(kNoteTag)) old->removeFromParent(true);
    auto* text = parents::label(LocalizedString(kNoteKey, kNoteFallback), kNoteFontSize, kNoteText);
    text->setWidth(kNoteWidth);
    text->setTextColor(kNoteText);
    // Measured after setWidth, so the box fits the text as wrapped.
    const eng::Size ts = text->getContentSize();
    auto* box = eng::ColorLayer::create(kNoteBack, ts.width + 2 * kNotePadding, ts.height + 2 * kNotePadding);
    text->setPosition(ts.width / 2 + kNotePadding, ts.height / 2 + kNotePadding);
    box->addChild(text);
    // Under the door, left edges level: on screen from the top-left corner and clear of the
    // buttons along the top edge, which on a narrow screen start right of a note beside it.
    box->setPosition(0, -kNoteGap - box->getContentSize().height);
    addChild(box, 1, kNoteTag);
    // Fully shown for 2.5 seconds, faded over 0.4, then removed from the door.
    box->runAction(eng::Sequence::create(eng::DelayTime::create(kNoteSeconds), eng::FadeOut::create(kNoteFadeSeconds),
                                         eng::RemoveSelf::create()));
}

} // namespace yomineko
