/*
 * Turns a label into a button that grows while pressed. The scale is saved when a press starts and
 * put back when it ends, so a scale set by the caller survives the press.
 */
#include "engine/ui/LabelMenuItem.h"

#include "engine/base/Create.h"
#include "engine/scene/Label.h"

namespace eng {

namespace {
// Pressed look of a label button.
constexpr float kPressedZoom = 1.2f;
} // namespace

LabelMenuItem* LabelMenuItem::create(Label* label, MenuCallback cb) {
    return createInitialised(new LabelMenuItem(), &LabelMenuItem::initWithLabel, label, std::move(cb));
}

bool LabelMenuItem::initWithLabel(Label* label, MenuCallback cb) {
    if (!label || !initWithCallback(std::move(cb))) return false;
    label_ = label;
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(Vec2::ZERO);
    addChild(label);
    setContentSize(label->getContentSize());
    return true;
}

void LabelMenuItem::selected() {
    // Must run before the base class sets the flag. A repeated call while pressed would otherwise
    // save 1.2 as the original scale and grow the label to 1.44.
    if (!isSelected()) originalScale_ = getScale();
    MenuItem::selected();
    setScale(originalScale_ * kPressedZoom);
}

void LabelMenuItem::unselected() {
    if (isSelected()) setScale(originalScale_);
    MenuItem::unselected();
}

void LabelMenuItem::activate() {
    // Ends a press still in progress, so the callback sees the label at its original scale.
    if (isSelected()) unselected();
    MenuItem::activate();
}

} // namespace eng
