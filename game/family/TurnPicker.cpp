/*
 * Builds a modal panel with one row per child and acts on the row tapped. init lays everything out
 * once from the family's list as it stands at that moment, and each button carries its slot, the
 * child's index in that list, into choose. From there control either ends in close, which takes
 * the layer off its parent, or goes through Family::switchTo to a freshly made home scene that
 * replaces the running one.
 */
#include "game/family/TurnPicker.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/common/Buttons.h"
#include "game/common/ParentsLook.h"
#include "game/common/Routes.h"
#include "game/common/SaveData.h"
#include "game/common/SaveKeys.h"
#include "game/common/WhereFrom.h"
#include "game/content/LocalizedString.h"
#include "game/family/Family.h"

namespace yomineko {

namespace {
// ---- the panel (top to bottom; design points) ----
constexpr float kPanelWidth = 240.f, kSideRoom = 8.f, kPadding = 10.f;
constexpr float kTitleFontSize = 14.f, kNameFontSize = 16.f, kCloseFontSize = 12.f;
constexpr float kRowHeight = kSmallestTouch + 8.f;
constexpr float kChildButtonHeight = kSmallestTouch, kPillPadding = 6.f;
constexpr float kChildButtonShare = 0.85f;     // of the panel's width
constexpr const char* kSwitchSound = "Cat_Meow.mp3";
} // namespace

TurnPicker* TurnPicker::create() { return eng::createInitialised(new TurnPicker(), &TurnPicker::init); }

bool TurnPicker::init() {
    if (!eng::Layer::init()) return false;
    addDimBackdrop(this, parents::kDim);
    onBackKey(this, [this] { close(); });
    auto& director = eng::Director::getInstance();
    const eng::Size v = director.getVisibleSize();
    const eng::Vec2 o = director.getVisibleOrigin();
    const std::vector<Child> children = Family::children();
    const int n = static_cast<int>(children.size());
    const float pw = std::min(kPanelWidth, v.width - 2 * kSideRoom);
    // One row for the title, one for each child and one for close, hence n + 2: three children
    // make five rows plus the padding above and below.
    const float ph = kPadding * 2 + kRowHeight * (n + 2);
    const float px = o.x + (v.width - pw) / 2, py = o.y + (v.height - ph) / 2;
    auto* back = eng::ColorLayer::create(parents::kPaper, pw, ph);
    back->setPosition(px, py);
    addChild(back, 1);

    // y is the centre of the current row, starting with the title's; each later row first steps
    // down by kRowHeight.
    float y = py + ph - kPadding - kRowHeight / 2;
    auto* title = parents::label(LocalizedString("turnPickerTitle", "Whose turn?"), kTitleFontSize);
    title->setPosition(px + pw / 2, y);
    addChild(title, 2);
    for (int slot = 0; slot < n; ++slot) {
        y -= kRowHeight;
        const Child& c = children[static_cast<size_t>(slot)];
        const eng::Color3B col = childColour(c.colour);
        const std::string name = c.name.empty() ? Family::defaultName(slot) : c.name;
        auto* button = pillButton(parents::label((slot == Family::activeSlot() ? "● " : "") + name, kNameFontSize),
                                  eng::Color4B(col.r, col.g, col.b, 255), kPillPadding,
                                  [this, slot](eng::MenuItem*) { choose(slot); }, pw * kChildButtonShare,
                                  kChildButtonHeight);
        button->setName("turnChild");
        button->setTag(slot);
        // At the full panel width of 240 there is room for 220, so a button 275 wide is scaled to
        // 0.8; narrower ones keep scale 1.
        const float scale = std::min(1.f, (pw - 2 * kPadding) / button->getContentSize().width);
        scalePillButton(button, scale);   // a long name shrinks, the box stays on the panel
        button->setPosition(px + pw / 2, y);
        addButton(this, button, 2);
    }
    y -= kRowHeight;
    auto* shut = pillButton(parents::label(LocalizedString("closeButton", "Close"), kCloseFontSize),
                            parents::kPlainButton, kPillPadding, [this](eng::MenuItem*) { close(); });
    shut->setPosition(px + pw / 2, y);
    addButton(this, shut, 2);
    return true;
}

void TurnPicker::choose(int slot) {
    if (slot == Family::activeSlot()) {
        // close may destroy this layer, so nothing here touches it afterwards.
        close();
        return;
    }
    // A refused switch leaves the picker open, with no sound and no scene change.
    if (!Family::switchTo(slot)) return;
    eng::AudioEngine::getInstance().playEffect(kSwitchSound, false, 1.f, 0.f, 1.f);
    // The home screen again with the other child's stamps; as when back from the drill
    // menu, without the cover and without starting the music again.
    SaveData::saveInt(keys::kWhereFrom, whereFrom::kMenu);
    if (auto* home = routes::home()) eng::Director::getInstance().replaceScene(home);
}

// The true also stops the layer's actions and scheduled callbacks.
void TurnPicker::close() { removeFromParent(true); }

} // namespace yomineko
