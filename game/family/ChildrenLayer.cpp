/*
 * Shows the children as one panel that is built afresh from Family's list, so a row keeps nothing
 * but the slot number its buttons capture. Taps go through the pick, recolour and ask methods to
 * Family. Some changes end in build, which redraws this panel alone, others in reload, which
 * replaces the whole scene. Name entry, the backups and the remove question lie over the panel as
 * children of this layer and go when it goes. Removal takes two steps that share removing_:
 * askRemove sets it, confirmRemove uses it up.
 */
#include "game/family/ChildrenLayer.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/common/Buttons.h"
#include "game/common/ParentsLook.h"
#include "game/common/Routes.h"
#include "game/content/LocalizedString.h"
#include "game/family/BackupLayer.h"
#include "game/family/Family.h"
#include "game/family/NameEntryLayer.h"

namespace yomineko {

namespace {
using parents::kInk;
using parents::kPaper;

// ---- the list (top to bottom; design points) ----
constexpr float kPanelWidth = 300.f, kSideRoom = 8.f;       // the panel, at most the visible width less this each side
constexpr float kPadding = 8.f;
constexpr float kRowHeight = kSmallestTouch + 4.f;          // rows of touch boxes that never overlap
constexpr float kTitleFontSize = 13.f, kFontSize = 12.f, kNoteFontSize = 9.f;
constexpr float kPillPadding = 5.f;
constexpr float kSwatch = 28.f;                             // drawn; its touch box is kSmallestTouch
constexpr float kColumnGap = 2.f;
constexpr float kLeastNameRoom = 90.f;                      // narrower, the buttons go under the name
constexpr float kNoteWidth = 0.9f;                          // of the panel
// The name entry, the backups and the remove question share kNameZ, far above the panel, so a
// panel built again under them stays under them.
constexpr int kContentZ = 1, kNameZ = 1000;
// build finds the old panel by its tag; the confirm tag tells the back key and askRemove that a
// question is open.
constexpr int kPanelTag = 1, kConfirmTag = 2;
constexpr float kConfirmWidth = 260.f;

eng::LabelMenuItem* pill(const std::string& s, const eng::Color4B& back, eng::MenuCallback cb, float minWidth = 0,
                         const eng::Color4B& ink = kInk, float minHeight = 0) {
    return pillButton(parents::label(s, kFontSize, ink), back, kPillPadding, std::move(cb), minWidth, minHeight);
}

const char* text(const char* key, const char* fallback) { return LocalizedString(key, fallback); }
} // namespace

ChildrenLayer* ChildrenLayer::create(int grade) {
    return eng::createInitialised(new ChildrenLayer(), &ChildrenLayer::initWithGrade, grade);
}

bool ChildrenLayer::initWithGrade(int grade) {
    if (!eng::Layer::init()) return false;
    grade_ = grade;
    addDimBackdrop(this, parents::kDim);
    // The back key takes away the remove question first; only a press with no question open closes
    // the list.
    onBackKey(this, [this] {
        if (auto* confirm = getChildByTag(kConfirmTag)) confirm->removeFromParent(true);
        else close();
    });
    build();
    return true;
}

void ChildrenLayer::addWideButton(eng::Node* panel, float y, const std::string& s, bool destructive,
                                  std::function<void()> onTap) {
    auto& director = eng::Director::getInstance();
    const float pw = std::min(kPanelWidth, director.getVisibleSize().width - 2 * kSideRoom);
    auto* button = pill(s, destructive ? parents::kDestructive : parents::kChosen,
                        [onTap = std::move(onTap)](eng::MenuItem*) { onTap(); }, pw * 0.6f,
                        destructive ? parents::kDestructiveInk : kInk);
    // Centred on the visible area, as the panel is, so the button needs only the row's y from the
    // caller.
    button->setPosition(director.getVisibleOrigin().x + director.getVisibleSize().width / 2, y);
    addButton(panel, button, 1);
}

void ChildrenLayer::build() {
    // The old panel goes with its buttons: after a removal the slots they captured may name other
    // children.
    if (auto* old = getChildByTag(kPanelTag)) old->removeFromParent(true);
    auto& director = eng::Director::getInstance();
    const eng::Size v = director.getVisibleSize();
    const eng::Vec2 o = director.getVisibleOrigin();
    // A copy, and never empty: Family gives one plain child when it has none, so the first row is
    // always there.
    const std::vector<Child> children = Family::children();
    const int n = static_cast<int>(children.size());
    const float pw = std::min(kPanelWidth, v.width - 2 * kSideRoom);

    auto* note = parents::label(text("childrenNote", "Records and gentle mode are kept for each child."), kNoteFontSize,
                                parents::kFaintInk);
    // The width is set before the height is read, because a wrapped note is taller and the panel's
    // height depends on it.
    note->setWidth(pw * kNoteWidth);
    note->setHorizontalAlignment(eng::TextHAlignment::Center);
    const float noteHeight = note->getContentSize().height;
    // A narrow screen puts a child's rename and remove on a line of their own under the name.
    const float buttonsWidth = pill(text("childrenRemove", "Remove"), kPaper, nullptr)->getContentSize().width +
                               pill(text("childrenRename", "Rename"), kPaper, nullptr)->getContentSize().width +
                               2 * kColumnGap;
    // What is left for the name once the padding, the swatch's column and both buttons are taken
    // off the panel's width.
    const bool twoLines = pw - 2 * kPadding - kSmallestTouch - kColumnGap - buttonsWidth < kLeastNameRoom;
    // Title row, one row (or two) a child, the add row, the note.
    const int rows = 1 + n * (twoLines ? 2 : 1) + (n < kMaxChildren ? 1 : 0);
    // The three paddings lie above the title row, between the last row and the note, and under the
    // note. Two children with room for another make 1 + 2 + 1 = 4 rows, or 1 + 4 + 1 = 6 when each
    // takes two lines.
    const float ph = kPadding * 3 + kRowHeight * rows + noteHeight;
    auto* panel = eng::Node::create();
    addChild(panel, kContentZ, kPanelTag);
    auto* back = eng::ColorLayer::create(kPaper, pw, ph);
    const float px = o.x + (v.width - pw) / 2, py = o.y + (v.height - ph) / 2;
    back->setPosition(px, py);
    panel->addChild(back);

    // y is the middle of the current row and goes down by kRowHeight before each further one.
    // These steps must match the rows counted above, or the last row runs into the note.
    float y = py + ph - kPadding - kRowHeight / 2;
    auto* title = parents::label(text("childrenButton", "Children"), kTitleFontSize);
    title->setAnchorPoint(eng::Vec2(0, 0.5f));
    title->setPosition(px + kPadding, y);
    panel->addChild(title);
    auto* shut = pill(text("closeButton", "Close"), parents::kPlainButton, [this](eng::MenuItem*) { close(); });
    shut->setPosition(px + pw - kPadding - shut->getContentSize().width / 2, y);
    addButton(panel, shut, 1);
    // The backups in the title row, left of Close: the title gives way where both do not fit.
    auto* backups = pill(text("backupOpen", "Backups"), parents::kPlainButton, [this](eng::MenuItem*) {
        if (auto* layer = BackupLayer::create(grade_)) addChild(layer, kNameZ);
    });
    const float backupsRight = shut->getPositionX() - shut->getContentSize().width / 2 - kColumnGap;
    backups->setPosition(backupsRight - backups->getContentSize().width / 2, y);
    addButton(panel, backups, 1);
    title->setVisible(px + kPadding + title->getContentSize().width + kColumnGap <=
                      backupsRight - backups->getContentSize().width);

    for (int slot = 0; slot < n; ++slot) {
        y -= kRowHeight;
        const Child& c = children[static_cast<size_t>(slot)];
        const eng::Color3B col = childColour(c.colour);
        // The label is a single space, so the pill shows as a plain block of the child's colour,
        // kSwatch at least each way.
        auto* swatch = pill(" ", eng::Color4B(col.r, col.g, col.b, 255), [this, slot](eng::MenuItem*) { recolour(slot); },
                            kSwatch, kInk, kSwatch);
        swatch->setName("childColour");
        swatch->setPosition(px + kPadding + kSmallestTouch / 2, y);   // the name's row
        addButton(panel, swatch, 1);
        // The buttons from the right, in the same columns on every row (the first child, who
        // cannot be removed, leaves the Remove column empty); the name gets the room left.
        const float nameY = y;
        // The buttons and the rows after them go on from the lower line, while nameY keeps the
        // swatch and the name on the upper one.
        if (twoLines) y -= kRowHeight;
        float right = px + pw - kPadding;
        // Made for the first child too, though not added there: its width is still needed to place
        // Rename.
        auto* remove = pill(text("childrenRemove", "Remove"), parents::kDestructive,
                            [this, slot](eng::MenuItem*) { askRemove(slot); }, 0, parents::kDestructiveInk);
        if (slot > 0) {
            remove->setPosition(right - remove->getContentSize().width / 2, y);
            addButton(panel, remove, 1);
        }
        right -= remove->getContentSize().width + kColumnGap;
        auto* rename = pill(text("childrenRename", "Rename"), parents::kPlainButton,
                            [this, slot](eng::MenuItem*) { askRename(slot); });
        rename->setPosition(right - rename->getContentSize().width / 2, y);
        addButton(panel, rename, 1);
        right -= rename->getContentSize().width + kColumnGap;
        // On two lines no button shares the name's line, so its room reaches to the panel's
        // padding again.
        if (twoLines) right = px + pw - kPadding;

        // The default name is only shown here; the child's stored name stays empty.
        const std::string name = c.name.empty() ? Family::defaultName(slot) : c.name;
        auto* who = pill(name, slot == Family::activeSlot() ? parents::kChosen : parents::kPlainButton,
                         [this, slot](eng::MenuItem*) { pick(slot); }, kSmallestTouch);   // names line up
        who->setName("childName");
        const float left = px + kPadding + kSmallestTouch + kColumnGap;
        const float width = who->getContentSize().width;
        // A name 150 wide with 120 of room is drawn at 0.8; one that fits keeps its size.
        const float scale = std::min(1.f, (right - left) / width);   // a long name shrinks, never under a button
        scalePillButton(who, scale);
        who->setPosition(left + who->getContentSize().width * scale / 2, nameY);
        addButton(panel, who, 1);
    }
    if (n < kMaxChildren) {
        y -= kRowHeight;
        addWideButton(panel, y, std::string("＋ ") + text("childrenAdd", "Add"), false, [this] { askAdd(); });
    }
    note->setPosition(px + pw / 2, py + kPadding + noteHeight / 2);
    panel->addChild(note);
}

void ChildrenLayer::reload() {
    // Callers make this their last step, as it replaces the scene this list lies in. With no new
    // scene the present one stays.
    if (auto* scene = routes::progress(grade_)) eng::Director::getInstance().replaceScene(scene);
}

void ChildrenLayer::pick(int slot) {
    // The child who plays already is on the picture below, so closing the list is enough.
    if (slot == Family::activeSlot()) {
        close();
        return;
    }
    // When the child's store does not open, switchTo goes back to the former one and returns
    // false; the list then stays open.
    if (Family::switchTo(slot)) reload();
}

void ChildrenLayer::recolour(int slot) {
    if (slot < 0 || slot >= static_cast<int>(Family::children().size())) return;
    // nextFreeColour steps on from the child's own colour, past those the others have, and wraps
    // round; with none free it gives the same colour back.
    if (Family::recolour(slot, Family::nextFreeColour(slot))) build();
}

void ChildrenLayer::askRename(int slot) {
    const std::vector<Child> children = Family::children();
    if (slot < 0 || slot >= static_cast<int>(children.size())) return;
    // The entry starts from the stored name, so a child shown under a default name starts with an
    // empty one. Family::rename refuses a name that is empty once cleaned, and the old name stays.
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
        // Adding does not switch: the same child plays after the reload. An empty name becomes the
        // default one for the new slot.
        Family::add(name, Family::freeColour());
        reload();
    });
    if (entry) addChild(entry, kNameZ);
}

// A panel of its own over the list: the child's name, what goes, a plain "keep" button and a
// red one that removes. Nothing on it reads as the safe choice but keeping.
void ChildrenLayer::askRemove(int slot) {
    const std::vector<Child> children = Family::children();
    // The first child is refused because the folder of that store also holds the list and the
    // other children's folders. An open question blocks a second one, which would change removing_
    // under it.
    if (slot < 1 || slot >= static_cast<int>(children.size()) || getChildByTag(kConfirmTag)) return;
    // Keep and the back key leave this set; the next askRemove overwrites it.
    removing_ = slot;
    auto& director = eng::Director::getInstance();
    const eng::Size v = director.getVisibleSize();
    const eng::Vec2 o = director.getVisibleOrigin();
    auto* layer = eng::Layer::create();
    addChild(layer, kNameZ, kConfirmTag);
    addDimBackdrop(layer, parents::kDim);

    const float pw = std::min(kConfirmWidth, v.width - 2 * kSideRoom);
    const Child& c = children[static_cast<size_t>(slot)];
    const std::string name = c.name.empty() ? Family::defaultName(slot) : c.name;
    auto* message = parents::label(name + "\n" + text("childrenRemoveQuestion", "Remove this child and all their records?"),
                                   kFontSize);
    // Set before mh is read, since the wrapped height decides the panel's height.
    message->setWidth(pw - 2 * kPadding);
    message->setHorizontalAlignment(eng::TextHAlignment::Center);
    const float mh = message->getContentSize().height;
    const float ph = kPadding * 3 + mh + kRowHeight;
    const float px = o.x + (v.width - pw) / 2, py = o.y + (v.height - ph) / 2;
    auto* back = eng::ColorLayer::create(kPaper, pw, ph);
    back->setPosition(px, py);
    layer->addChild(back, 1);
    message->setPosition(px + pw / 2, py + ph - kPadding - mh / 2);
    layer->addChild(message, 2);
    const float by = py + kPadding + kRowHeight / 2;
    // Two equal buttons with one gap: a panel 260 wide gives (260 - 16 - 2) / 2 = 121 each. Each
    // pill is asked for 111, its half less the padding on both sides.
    const float half = (pw - 2 * kPadding - kColumnGap) / 2;
    auto* keep = pill(text("childrenKeep", "Keep"), parents::kPlainButton,
                      [layer](eng::MenuItem*) { layer->removeFromParent(true); }, half - 2 * kPillPadding);
    keep->setPosition(px + kPadding + half / 2, by);
    addButton(layer, keep, 2);
    auto* remove = pill(text("childrenRemoveYes", "Remove"), parents::kDestructive,
                        [this](eng::MenuItem*) { confirmRemove(); }, half - 2 * kPillPadding, parents::kDestructiveInk);
    remove->setName("confirmRemove");
    remove->setPosition(px + pw - kPadding - half / 2, by);
    addButton(layer, remove, 2);
}

void ChildrenLayer::confirmRemove() {
    const int slot = removing_;
    // Cleared before anything else, so a second call finds -1 and removes nobody.
    removing_ = -1;
    if (auto* confirm = getChildByTag(kConfirmTag)) confirm->removeFromParent(true);
    if (slot < 1) return;
    // Must be read before the removal, which moves later children down a slot. With slot 2
    // playing, removing slot 1 makes the active slot 1, and asking afterwards would take that
    // child for the removed one.
    const bool wasActive = slot == Family::activeSlot();
    if (!Family::remove(slot)) return;
    if (wasActive) reload();
    else build();
}

void ChildrenLayer::close() { removeFromParent(true); }

} // namespace yomineko
