#include "game/family/HomeButtons.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/common/Buttons.h"
#include "game/common/ParentsLook.h"
#include "game/common/Routes.h"
#include "game/content/LocalizedString.h"
#include "game/family/Family.h"
#include "game/family/ParentsDoor.h"
#include "game/family/TurnPicker.h"

namespace yomineko {

namespace {
constexpr float kDoorInset = 0.f;                 // its touch box from the visible top-left corner
// Drawn no taller than the brand button (17 points), so the badge stays in its band under the
// grades; its touch box reaches kSmallestTouch round it, unseen.
constexpr float kBadgeFontSize = 11.f, kBadgePadding = 3.f, kBadgeInset = 5.f;
constexpr float kBadgeMaxWidth = 0.5f;            // of the visible width: clear of the brand button
constexpr int kPickerZ = 1100;
constexpr float kFadeSeconds = 0.5f;

void openProgress() {
    if (auto* scene = routes::progress())
        eng::Director::getInstance().replaceScene(eng::FadeTransition::create(kFadeSeconds, scene));
}
} // namespace

void addHomeButtons(eng::Node* home, const eng::Vec2& o, const eng::Size& v, float brandY, int z) {
    if (auto* door = ParentsDoor::create(openProgress)) {
        const eng::Size s = door->getContentSize();
        door->setPosition(o.x + kDoorInset + s.width / 2, o.y + v.height - kDoorInset - s.height / 2);
        home->addChild(door, z);
    }

    const std::vector<Child> children = Family::children();
    if (children.size() < 2) return;
    const Child who = Family::active();
    const std::string text = std::string(LocalizedString("turnPrefix", "")) + who.name + LocalizedString("turnSuffix", "");
    const eng::Color3B c = childColour(who.colour);
    // A tap opens the picker of the children: switching is a choice, never a slip of a tap.
    auto* badge = pillButton(parents::label(text, kBadgeFontSize), eng::Color4B(c.r, c.g, c.b, 255), kBadgePadding,
                             [home](eng::MenuItem*) {
                                 if (auto* picker = TurnPicker::create()) home->addChild(picker, kPickerZ);
                             });
    const float width = badge->getContentSize().width;
    const float scale = std::min(1.f, v.width * kBadgeMaxWidth / width);
    scalePillButton(badge, scale);
    badge->setPosition(o.x + kBadgeInset + badge->getContentSize().width * badge->getScale() / 2, brandY);
    badge->setName("turnBadge");
    addButton(home, badge, z);
}

} // namespace yomineko
