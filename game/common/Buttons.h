#pragma once

#include <functional>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/ui/MenuItem.h"

namespace eng {
class ImageMenuItem;
class Label;
class LabelMenuItem;
class Menu;
class Node;
} // namespace eng

namespace yomineko {

// A new autoreleased menu at (0,0) holding only item, so that the item's own position
// places it on the screen.
eng::Menu* menuWith(eng::MenuItem* item);

// Adds item to parent in a menu of its own (menuWith) at z, with tag when given; returns
// that menu (owned by parent).
eng::Menu* addButton(eng::Node* parent, eng::MenuItem* item, int z);
eng::Menu* addButton(eng::Node* parent, eng::MenuItem* item, int z, int tag);

// An invisible autoreleased button over the visible area (origin and size in points),
// centred on it: added above a screen's buttons it takes every touch and calls onTouch.
eng::ImageMenuItem* touchCatcher(const eng::Vec2& origin, const eng::Size& visible, eng::MenuCallback onTouch);

// Makes the back key (Escape, the phone's back button) do onBack while owner is on screen;
// overlays added above owner hear it first. The listener lives as long as owner.
void onBackKey(eng::Node* owner, std::function<void()> onBack);

// While owner is on screen, every touch that the buttons drawn above it leave ends at it:
// nothing under an overlay reacts. The listener lives as long as owner.
void swallowTouchesBelow(eng::Node* owner);

// An overlay's backdrop: a layer of colour over the visible area at z 0 of owner, and every
// touch the buttons above it leave ending at owner (as swallowTouchesBelow).
void addDimBackdrop(eng::Node* owner, const eng::Color4B& colour);

// The smallest touch box of a control a finger uses, in design points each way (the design
// area is a phone's 320 points wide; 44 is the phone platforms' own minimum).
inline constexpr float kSmallestTouch = 44.f;

// label (autoreleased, taken over) as a button on a plain rectangle of colour back that
// reaches padding points past the text on every side and is at least minWidth wide (and
// minHeight high). The button takes touches on the whole rectangle and, where that is
// smaller than kSmallestTouch either way, on an invisible margin round it: its content size
// is the touch box, with the rectangle and the text centred in it.
eng::LabelMenuItem* pillButton(eng::Label* label, const eng::Color4B& back, float padding, eng::MenuCallback onTap,
                               float minWidth = 0.f, float minHeight = 0.f);
// Scales a pillButton (a long name made to fit), growing its unseen margin so that the
// touch box on screen stays at least kSmallestTouch each way.
void scalePillButton(eng::LabelMenuItem* button, float scale);
// The coloured rectangle of a pillButton (for a look that changes, such as a chosen tab).
eng::Node* pillOf(eng::LabelMenuItem* button);

} // namespace yomineko
