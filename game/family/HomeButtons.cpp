#include "game/family/HomeButtons.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/app/Buttons.h"
#include "game/app/SaveData.h"
#include "game/app/SaveKeys.h"
#include "game/content/LocalizedString.h"
#include "game/family/Family.h"
#include "game/family/ParentsDoor.h"
#include "game/progress/ProgressScene.h"
#include "game/title/MainScene.h"

namespace yomineko {

namespace {
constexpr float kDoorInset = 4.f;                 // from the visible top-left corner
constexpr const char* kBadgeFont = "Droid Sans";
// No taller than the brand button (17 points), so the badge stays in its band under the grades.
constexpr float kBadgeFontSize = 10.f, kBadgePadding = 4.f, kBadgeRise = 2.f, kBadgeInset = 5.f;
constexpr float kBadgeMaxWidth = 0.5f;            // of the visible width: clear of the brand button
constexpr eng::Color4B kBadgeInk{61, 27, 15, 255};
constexpr const char* kSwitchSound = "Cat_Meow.mp3";
constexpr float kFadeSeconds = 0.5f;

void openProgress() {
    if (auto* scene = ProgressScene::createScene())
        eng::Director::getInstance().replaceScene(eng::FadeTransition::create(kFadeSeconds, scene));
}

void nextChild() {
    if (!Family::switchToNext()) return;
    eng::AudioEngine::getInstance().playEffect(kSwitchSound, false, 1.f, 0.f, 1.f);
    // The home screen again with the other child's stamps; as when back from the drill
    // menu, without the cover and without starting the music again.
    SaveData::saveInt(keys::kWhereFrom, 2);
    if (auto* home = MainScene::createScene()) eng::Director::getInstance().replaceScene(home);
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
    auto* label = eng::Label::createWithSystemFont(text, kBadgeFont, kBadgeFontSize);
    label->setTextColor(kBadgeInk);
    const eng::Size ls = label->getContentSize();
    const eng::Color3B c = childColour(who.colour);
    auto* pill = eng::ColorLayer::create(eng::Color4B(c.r, c.g, c.b, 255), ls.width + 2 * kBadgePadding,
                                         ls.height + 2 * kBadgeRise);
    pill->setPosition(-kBadgePadding, -kBadgeRise);
    label->addChild(pill, -1);
    auto* badge = eng::LabelMenuItem::create(label, [](eng::MenuItem*) { nextChild(); });
    const float width = ls.width + 2 * kBadgePadding;
    const float scale = std::min(1.f, v.width * kBadgeMaxWidth / width);
    badge->setScale(scale);
    badge->setPosition(o.x + kBadgeInset + width * scale / 2, brandY);
    badge->setName("turnBadge");
    addButton(home, badge, z);
}

} // namespace yomineko
