#include "game/family/ChildrenLayer.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/common/Buttons.h"
#include "game/common/Routes.h"
#include "game/content/LocalizedString.h"
#include "game/family/BackupLayer.h"
#include "game/family/Family.h"
#include "game/family/NameEntryLayer.h"
#include "game/overlays/ModalLayer.h"

namespace yomineko {

namespace {
constexpr eng::Color4B kDim{0, 0, 0, 140};
constexpr eng::Color4B kPaper{255, 250, 240, 255};
constexpr eng::Color4B kInk{61, 27, 15, 255};
constexpr eng::Color4B kPlain{230, 225, 215, 255}, kChosen{255, 232, 160, 255};
constexpr const char* kFont = "Droid Sans";
constexpr float kPanelWidth = 250.f, kRowHeight = 30.f, kPadding = 10.f, kFontSize = 11.f, kPillPadding = 4.f;
constexpr float kSwatch = 18.f, kColumnGap = 6.f;
constexpr int kContentZ = 1, kDialogZ = 1000, kNameZ = 1000;
constexpr int kPanelTag = 1;

eng::LabelMenuItem* pill(const std::string& s, const eng::Color4B& back, eng::MenuCallback cb, float minWidth = 0) {
    auto* label = eng::Label::createWithSystemFont(s, kFont, kFontSize);
    label->setTextColor(kInk);
    return pillButton(label, back, kPillPadding, std::move(cb), minWidth);
}
} // namespace

ChildrenLayer* ChildrenLayer::create(int grade) {
    return eng::createInitialised(new ChildrenLayer(), &ChildrenLayer::initWithGrade, grade);
}

bool ChildrenLayer::initWithGrade(int grade) {
    if (!eng::Layer::init()) return false;
    grade_ = grade;
    addDimBackdrop(this, kDim);
    onBackKey(this, [this] { close(); });
    build();
    return true;
}

void ChildrenLayer::build() {
    if (auto* old = getChildByTag(kPanelTag)) old->removeFromParent(true);
    auto& director = eng::Director::getInstance();
    const eng::Size v = director.getVisibleSize();
    const eng::Vec2 o = director.getVisibleOrigin();
    const std::vector<Child> children = Family::children();
    const int n = static_cast<int>(children.size());
    const float pw = std::min(kPanelWidth, v.width - 16);
    const float ph = kPadding * 2 + kRowHeight * (n + 3);   // + the backups' row
    auto* panel = eng::Node::create();
    addChild(panel, kContentZ, kPanelTag);
    auto* back = eng::ColorLayer::create(kPaper, pw, ph);
    const float px = o.x + (v.width - pw) / 2, py = o.y + (v.height - ph) / 2;
    back->setPosition(px, py);
    panel->addChild(back);

    auto* title = eng::Label::createWithSystemFont(LocalizedString("childrenButton", "Children"), kFont, kFontSize + 1);
    title->setTextColor(kInk);
    float y = py + ph - kPadding - kRowHeight / 2;
    title->setPosition(px + pw / 2, y);
    panel->addChild(title);
    auto* shut = pill("✕", kPlain, [this](eng::MenuItem*) { close(); }, 20);
    shut->setPosition(px + pw - kPadding - 10, y);
    addButton(panel, shut, 1);

    for (int slot = 0; slot < n; ++slot) {
        y -= kRowHeight;
        const Child& c = children[static_cast<size_t>(slot)];
        const eng::Color3B col = childColour(c.colour);
        auto* swatch = pill(" ", eng::Color4B(col.r, col.g, col.b, 255), [this, slot](eng::MenuItem*) { recolour(slot); },
                            kSwatch);
        swatch->setPosition(px + kPadding + kSwatch / 2, y);
        addButton(panel, swatch, 1);
        // The buttons from the right, in the same columns on every row (the first child, who
        // cannot be removed, leaves the Remove column empty); the name gets the room left.
        float right = px + pw - kPadding;
        auto* remove = pill(LocalizedString("childrenRemove", "Remove"), kPlain, [this, slot](eng::MenuItem*) { askRemove(slot); });
        if (slot > 0) {
            remove->setPosition(right - remove->getContentSize().width / 2 - kPillPadding, y);
            addButton(panel, remove, 1);
        }
        right -= remove->getContentSize().width + 2 * kPillPadding + kColumnGap;
        auto* rename = pill(LocalizedString("childrenRename", "Rename"), kPlain, [this, slot](eng::MenuItem*) { askRename(slot); });
        rename->setPosition(right - rename->getContentSize().width / 2 - kPillPadding, y);
        addButton(panel, rename, 1);
        right -= rename->getContentSize().width + 2 * kPillPadding + kColumnGap;

        const std::string name = c.name.empty() ? Family::defaultName(slot) : c.name;
        auto* who = pill(name, slot == Family::activeSlot() ? kChosen : kPaper, [this, slot](eng::MenuItem*) { pick(slot); });
        const float left = px + kPadding + kSwatch + kColumnGap;
        const float width = who->getContentSize().width + 2 * kPillPadding;
        const float scale = std::min(1.f, (right - left) / width);   // a long name shrinks, never under a button
        who->setScale(scale);
        who->setPosition(left + width * scale / 2, y);
        addButton(panel, who, 1);
    }
    if (n < kMaxChildren) {
        y -= kRowHeight;
        auto* add = pill(std::string("+ ") + LocalizedString("childrenAdd", "Add"), kChosen, [this](eng::MenuItem*) { askAdd(); });
        add->setPosition(px + pw / 2, y);
        addButton(panel, add, 1);
    }
    y -= kRowHeight;
    auto* backups = pill(LocalizedString("backupOpen", "Back up / bring back"), kPlain, [this](eng::MenuItem*) {
        if (auto* layer = BackupLayer::create(grade_)) addChild(layer, kDialogZ);
    });
    backups->setPosition(px + pw / 2, y);
    addButton(panel, backups, 1);
}

void ChildrenLayer::reload() {
    if (auto* scene = routes::progress(grade_)) eng::Director::getInstance().replaceScene(scene);
}

void ChildrenLayer::pick(int slot) {
    if (slot == Family::activeSlot()) {
        close();
        return;
    }
    if (Family::switchTo(slot)) reload();
}

void ChildrenLayer::recolour(int slot) {
    const std::vector<Child> children = Family::children();
    if (slot < 0 || slot >= static_cast<int>(children.size())) return;
    Family::recolour(slot, (children[static_cast<size_t>(slot)].colour + 1) % kMaxChildren);
    build();
}

void ChildrenLayer::askRename(int slot) {
    const std::vector<Child> children = Family::children();
    if (slot < 0 || slot >= static_cast<int>(children.size())) return;
    auto* entry = NameEntryLayer::create(children[static_cast<size_t>(slot)].name, [this, slot](const std::string& name) {
        Family::rename(slot, name);
        if (slot == Family::activeSlot()) reload();
        else build();
    });
    if (entry) addChild(entry, kNameZ);
}

void ChildrenLayer::askAdd() {
    if (static_cast<int>(Family::children().size()) >= kMaxChildren) return;
    auto* entry = NameEntryLayer::create("", [this](const std::string& name) {
        Family::add(name, Family::freeColour());
        reload();
    });
    if (entry) addChild(entry, kNameZ);
}

void ChildrenLayer::askRemove(int slot) {
    if (slot < 1 || slot >= static_cast<int>(Family::children().size())) return;
    auto* dialog = ModalLayer::create();
    if (!dialog) return;
    removing_ = slot;
    dialog->setDelegete(this);
    addChild(dialog, kDialogZ);
    const std::string name = Family::children()[static_cast<size_t>(slot)].name;
    const std::string message = name + "\n" + LocalizedString("childrenRemoveQuestion", "Remove this child and their records?");
    dialog->open(message.c_str());
}

void ChildrenLayer::result() {
    const int slot = removing_;
    removing_ = -1;
    if (slot < 1) return;
    const bool wasActive = slot == Family::activeSlot();
    if (!Family::remove(slot)) return;
    if (wasActive) reload();
    else build();
}

void ChildrenLayer::close() { removeFromParent(true); }

} // namespace yomineko
