/*
 * Turns one touch at a time into presses and actions of the menu's items. A listener made on the
 * first entry forwards the touch phases: began picks an item and starts tracking, moved shifts the
 * pressed look, ended may run the action, and cancelled just lets go. tracking_ and selectedItem_
 * are separate state, because a held touch that has slid off an item is still tracked with no item
 * selected. Leaving the tree drops both the listener and the press.
 */
#include "engine/ui/Menu.h"

#include <utility>

#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchListener.h"
#include "engine/ui/MenuItem.h"

namespace eng {

Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::create(MenuItem* item) { return createWithItems({item}); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    return createInitialised(new Menu(), &Menu::initWithItems, items);
}

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setPosition(Vec2::ZERO);
    for (MenuItem* item : items) {
        if (item) addChild(item);
    }
    return true;
}

Menu::~Menu() {
    // The handlers capture a plain this, so the listener must be unregistered before the menu's
    // memory goes.
    if (!listener_) return;
    if (TouchDispatcher* td = Director::getInstance().getTouchDispatcher()) td->removeListener(listener_.get());
}

void Menu::addChild(Node* child, int z, int tag) { Node::addChild(child, z, tag); }

void Menu::onEnter() {
    Layer::onEnter();
    if (!listener_) {
        listener_ = TouchListener::create();
        listener_->setSwallowTouches(true);
        // Each handler keeps the menu alive: an item's action may remove it.
        listener_->onTouchBegan = [this](Touch* t) {
            RefPtr<Menu> keep(this);
            return onTouchBegan(t);
        };
        listener_->onTouchMoved = [this](Touch* t) {
            RefPtr<Menu> keep(this);
            onTouchMoved(t);
        };
        listener_->onTouchEnded = [this](Touch* t) {
            RefPtr<Menu> keep(this);
            onTouchEnded(t);
        };
        listener_->onTouchCancelled = [this](Touch* t) {
            RefPtr<Menu> keep(this);
            onTouchCancelled(t);
        };
    }
    Director::getInstance().getTouchDispatcher()->addListenerWithSceneGraphPriority(listener_.get(), this);
}

void Menu::onExit() {
    if (listener_) Director::getInstance().getTouchDispatcher()->removeListener(listener_.get());
    // A press cut short by leaving ends without its action.
    if (selectedItem_) {
        selectedItem_->unselected();
        selectedItem_.reset();
    }
    tracking_ = false;
    Layer::onExit();
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const auto& children = getChildren();
    // Topmost first: the reverse of drawing order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // A hidden or disabled item is skipped rather than blocking, so an item beneath it can
        // still be hit.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->hitTest(touch->getLocation())) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* t) {
    // While one touch is tracked a second one is refused, so two fingers cannot press two items of
    // the same menu.
    if (!enabled_ || tracking_ || !isVisible()) return false;
    MenuItem* item = itemForTouch(t);
    if (!item) return false;
    selectedItem_ = item;
    tracking_ = true;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* t) {
    if (!tracking_) return;
    MenuItem* item = itemForTouch(t);
    if (item == selectedItem_.get()) return;
    // Sliding off an item lets it go; sliding onto another presses that one.
    if (selectedItem_) selectedItem_->unselected();
    // This may become null with tracking_ still true: press A, slide to a gap, then onto B, and B
    // is pressed and can run on release.
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch* t) {
    if (!tracking_) return;
    tracking_ = false;
    // The press is taken out of the menu before the action runs, and the local reference keeps the
    // item alive even if its action removes it. A menu disabled during the press still takes the
    // pressed look off but runs nothing.
    const RefPtr<MenuItem> item = std::move(selectedItem_);
    if (!item) return;
    item->unselected();
    // Released still inside: the action runs.
    if (item->hitTest(t->getLocation()) && enabled_) item->activate();
}

void Menu::onTouchCancelled(Touch*) {
    tracking_ = false;
    if (const RefPtr<MenuItem> item = std::move(selectedItem_)) item->unselected();
}

} // namespace eng
