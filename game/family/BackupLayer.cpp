/*
 * Draws the parents' panel that saves a child's progress to a file and brings one back, as a new
 * child or over the active one. What it shows is held in status_, haveFile_, file_ and bytes_, and
 * build() draws the whole panel anew from them after a change. A delivered file goes to receive(),
 * which checks it and keeps its bytes until the parent picks a button; replacing asks first. The
 * open panel and a small node in the parents' screen pass the file receiver between them as they
 * enter and leave.
 */
#include "game/family/BackupLayer.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/platform/Calendar.h"
#include "engine/platform/FileExchange.h"
#include "game/common/Buttons.h"
#include "game/common/ParentsLook.h"
#include "game/common/Routes.h"
#include "game/content/LocalizedString.h"
#include "game/family/Family.h"
#include "game/family/ProgressBackup.h"
#include "game/overlays/ModalLayer.h"

namespace yomineko {

namespace {
using parents::kInk;

// ---- the panel (top to bottom; design points) ----
constexpr float kPanelWidth = 300.f, kSideRoom = 8.f, kPadding = 10.f, kRowHeight = kSmallestTouch + 4.f;
constexpr float kColumnGap = 6.f, kTextPadding = 8.f;
constexpr float kTitleFontSize = 13.f, kFontSize = 12.f, kNoteFontSize = 10.f, kSwatch = 18.f;
// Room kept for the status even when it is shorter, so short messages leave the panel's height
// alone: 10 x 1.3 x 4 = 52 points.
constexpr int kStatusLines = 4;
constexpr int kContentZ = 1, kDialogZ = 1000;
constexpr int kPanelTag = 1;

// The fallback must not be null: it can come back as the result, and a std::string cannot be built
// from null.
std::string text(const char* key, const char* fallback) { return LocalizedString(key, fallback); }

// A button of text in the parents' look, drawn (and touched) at least kSmallestTouch each way.
eng::LabelMenuItem* pill(const std::string& s, const eng::Color4B& back, eng::MenuCallback cb, float minWidth = 0,
                         const eng::Color4B& ink = kInk) {
    return pillButton(parents::label(s, kFontSize, ink), back, kTextPadding, std::move(cb),
                      std::max(minWidth, kSmallestTouch), kSmallestTouch);
}

eng::Label* note(const std::string& s, float width, float size = kNoteFontSize,
                 const eng::Color4B& ink = parents::kFaintInk) {
    auto* l = parents::label(s, size, ink);
    l->setWidth(width);
    l->setHorizontalAlignment(eng::TextHAlignment::Center);
    return l;
}

// text in lines no wider than width, broken after a '/' or a space where a line would be
// too long: a full path has no spaces to break at.
std::string wrapped(const std::string& text, float width, float size) {
    // With room for ten characters of equal width, "/home/ann/save.txt" becomes "/home/ann/" and
    // "save.txt". The size given must be the one the text is later drawn in, since each trial line
    // is measured as a label of that size.
    std::string out, line, piece;
    auto fits = [&](const std::string& t) {
        return parents::label(t, size)->getContentSize().width <= width;
    };
    auto flush = [&] {
        // An empty line takes its piece whatever the width, so a single name longer than the line
        // stays whole and no empty line is put before it.
        if (line.empty() || fits(line + piece)) line += piece;
        else {
            out += line + "\n";
            line = piece;
        }
        piece.clear();
    };
    for (char c : text) {
        piece += c;
        if (c == '/' || c == ' ') flush();
    }
    // The last piece has no '/' or space after it to flush it.
    flush();
    return out + line;
}

// The slot is used as an index unchecked, so it must be below children.size().
std::string shownName(const std::vector<Child>& children, int slot) {
    const Child& c = children[static_cast<size_t>(slot)];
    return c.name.empty() ? Family::defaultName(slot) : c.name;
}

// The refusal in the parent's language; the detail (which key, which value) is in the log.
std::string refusalText(const ProgressBackup::Result& r) {
    // The outcome is looked at first: no room and a failed save are about this device, and only
    // the remaining outcomes are explained by the refusal of the file itself.
    switch (r.outcome) {
    case ProgressBackup::Outcome::NoRoom: return text("backupNoRoom", "There are four children already.");
    case ProgressBackup::Outcome::StoreFailed: return text("backupNotSaved", "The progress could not be saved here.");
    default: break;
    }
    switch (r.refusal) {
    case ProgressFile::Refusal::TooLarge: return text("backupTooLarge", "The file is too large for a progress file.");
    case ProgressFile::Refusal::NewerFormat: return text("backupNewer", "Made by a newer game: update the game first.");
    case ProgressFile::Refusal::ChecksumMismatch: return text("backupChanged", "The file was changed or damaged.");
    case ProgressFile::Refusal::BadChild:
    case ProgressFile::Refusal::BadValue: return text("backupBadValues", "The file holds values no game writes.");
    default: return text("backupNotOurs", "This is not a Yomineko progress file.");
    }
}

// Neither pointer owns its node. Each is set in onEnter and cleared in onExit, so it is not used
// once the node has left the screen.
BackupLayer* g_openPanel = nullptr;   // the panel on screen, if any
class FileTaker;
FileTaker* g_taker = nullptr;         // the parents' screen's taker on screen, if any

// Lives in the parents' screen: hands delivered files to the backup panel, opening one over
// the scene when none is open.
class FileTaker : public eng::Node {
public:
    static FileTaker* create(int grade) {
        auto* n = new FileTaker();
        n->grade_ = grade;
        if (!n->init()) {
            delete n;
            return nullptr;
        }
        n->autorelease();
        return n;
    }
    void onEnter() override {
        eng::Node::onEnter();
        g_taker = this;
        listen();
    }
    void onExit() override {
        // If another taker has entered since, g_taker points to that one, and clearing the
        // receiver here would cut it off.
        if (g_taker == this) {
            g_taker = nullptr;
            eng::FileExchange::setReceiver(nullptr);
        }
        eng::Node::onExit();
    }
    void listen() {
        eng::FileExchange::setReceiver([this](const std::string& name, const std::string& bytes) { take(name, bytes); });
    }

private:
    void take(const std::string& name, const std::string& bytes) {
        BackupLayer* panel = g_openPanel;
        // With no panel open, one is put over the running scene, and the file is then handed to it
        // directly, so the delivery that opened the panel is also the first one it shows.
        if (!panel) {
            eng::Scene* scene = eng::Director::getInstance().getRunningScene();
            panel = scene ? BackupLayer::create(grade_) : nullptr;
            if (!panel) return;
            scene->addChild(panel, kDialogZ);
        }
        panel->receive(name, bytes);
    }
    int grade_ = 1;
};
} // namespace

BackupLayer* BackupLayer::create(int grade) {
    return eng::createInitialised(new BackupLayer(), &BackupLayer::initWithGrade, grade);
}

// The taker becomes a child of owner, so it listens just while owner is on screen. Without an
// owner nothing is set up.
void BackupLayer::takeFilesWhileShown(eng::Node* owner, int grade) {
    if (!owner) return;
    if (auto* taker = FileTaker::create(grade)) owner->addChild(taker);
}

bool BackupLayer::initWithGrade(int grade) {
    if (!eng::Layer::init()) return false;
    grade_ = grade;
    addDimBackdrop(this, parents::kDim);
    onBackKey(this, [this] { close(); });
    build();
    return true;
}

// The panel takes the files while it is open, the parents' screen under it again after.
void BackupLayer::onEnter() {
    eng::Layer::onEnter();
    g_openPanel = this;
    eng::FileExchange::setReceiver([this](const std::string& name, const std::string& bytes) { receive(name, bytes); });
}

void BackupLayer::onExit() {
    if (g_openPanel == this) g_openPanel = nullptr;
    // Works in either order when the whole scene leaves: if the taker went first, g_taker is null
    // and the receiver is cleared here; if the panel goes first, the taker listens again and
    // clears the receiver in its own onExit.
    if (g_taker) g_taker->listen();
    else eng::FileExchange::setReceiver(nullptr);
    eng::Layer::onExit();
}

void BackupLayer::build() {
    // Everything build() draws hangs under this one tagged node, so removing it takes away all old
    // rows and buttons but leaves the backdrop and an open dialog.
    if (auto* old = getChildByTag(kPanelTag)) old->removeFromParent(true);
    auto& director = eng::Director::getInstance();
    const eng::Size v = director.getVisibleSize();
    const eng::Vec2 o = director.getVisibleOrigin();
    const std::vector<Child> children = Family::children();
    const int n = static_cast<int>(children.size());
    // A screen 320 points wide gives the full 300, with inner 280; one of 250 gives 250 - 16 =
    // 234, with inner 214.
    const float pw = std::min(kPanelWidth, v.width - 2 * kSideRoom);
    const float inner = pw - 2 * kPadding;

    auto* statusLabel = note(status_.empty() ? " " : wrapped(status_, inner, kNoteFontSize), inner, kNoteFontSize, kInk);
    const float statusHeight = std::max(statusLabel->getContentSize().height, kNoteFontSize * 1.3f * kStatusLines);
    // Title, a row a child, the bring-back row (two when a file is in hand), the status.
    const int rows = 1 + n + (haveFile_ ? 3 : 1);
    // Two children give 1 + 2 + 1 = 4 rows, or 6 with a file in hand. A row added to the drawing
    // below must be counted in rows too, or it would run into the status.
    const float ph = kPadding * 3 + kRowHeight * rows + statusHeight;
    auto* panel = eng::Node::create();
    addChild(panel, kContentZ, kPanelTag);
    auto* back = eng::ColorLayer::create(parents::kPaper, pw, ph);
    const float px = o.x + (v.width - pw) / 2, py = o.y + std::max(0.f, (v.height - ph) / 2);
    back->setPosition(px, py);
    panel->addChild(back);

    // y is the middle of the current row; each further row first steps it down by kRowHeight.
    float y = py + ph - kPadding - kRowHeight / 2;
    auto* title = parents::label(text("backupTitle", "Back up"), kTitleFontSize);
    title->setAnchorPoint(eng::Vec2(0, 0.5f));
    title->setPosition(px + kPadding, y);
    panel->addChild(title);
    auto* shut = pill(text("closeButton", "Close"), parents::kPlainButton, [this](eng::MenuItem*) { close(); });
    shut->setPosition(px + pw - kPadding - shut->getContentSize().width / 2, y);
    addButton(panel, shut, 1);

    for (int slot = 0; slot < n; ++slot) {
        y -= kRowHeight;
        const eng::Color3B col = childColour(children[static_cast<size_t>(slot)].colour);
        auto* swatch = eng::ColorLayer::create(eng::Color4B(col.r, col.g, col.b, 255), kSwatch, kSwatch);
        // The swatch is placed by its lower left corner, hence half its height below the row's
        // middle.
        swatch->setPosition(px + kPadding, y - kSwatch / 2);
        panel->addChild(swatch);
        auto* save = pill(text("backupChild", "Back up"), parents::kChosen, [this, slot](eng::MenuItem*) { backUp(slot); });
        save->setName("backupChild");
        save->setPosition(px + pw - kPadding - save->getContentSize().width / 2, y);
        addButton(panel, save, 1);
        auto* name = parents::label(shownName(children, slot), kFontSize);
        name->setAnchorPoint(eng::Vec2(0, 0.5f));
        const float left = px + kPadding + kSwatch + kColumnGap;
        // Needs the button's width, so the button is made before the name. In a panel of 300 with
        // a button of 60, 300 - 20 - 18 - 12 - 60 = 190 points are left, and a name 380 wide is
        // drawn at half size.
        const float room = pw - 2 * kPadding - kSwatch - 2 * kColumnGap - save->getContentSize().width;
        // The inner max keeps a label without width from dividing by zero; the outer min keeps
        // short names from being enlarged.
        name->setScale(std::min(1.f, room / std::max(1.f, name->getContentSize().width)));
        name->setPosition(left, y);
        panel->addChild(name);
    }

    y -= kRowHeight;
    if (!haveFile_) {
        // Where the platform has no file chooser, the hint takes the button's row, so the row
        // count is the same either way.
        if (eng::FileExchange::canPick()) {
            auto* bring = pill(text("backupBringBack", "Bring back a file"), parents::kPlainButton, [this](eng::MenuItem*) { pickFile(); },
                               inner * 0.7f);
            bring->setPosition(px + pw / 2, y);
            addButton(panel, bring, 1);
        } else {
            auto* hint = note(text("backupDropHint", "To bring a child back, drop their file on this window."), inner);
            hint->setPosition(px + pw / 2, y);
            panel->addChild(hint);
        }
    } else {
        const std::string what = file_.childName + "  (" + eng::Calendar::dateText(file_.madeOnDay) + ")";
        auto* fileLabel = note(what, inner, kFontSize, kInk);
        fileLabel->setPosition(px + pw / 2, y);
        panel->addChild(fileLabel);
        y -= kRowHeight;
        // A full family loses only the add button; replacing the active child needs no free place
        // and stays on offer.
        if (n < kMaxChildren) {
            auto* add = pill(text("backupAddChild", "Add as a new child"), parents::kChosen, [this](eng::MenuItem*) { addAsNewChild(); },
                             inner * 0.8f);
            add->setName("backupAdd");
            add->setPosition(px + pw / 2, y);
            addButton(panel, add, 1);
        } else {
            auto* full = note(text("backupNoRoom", "There are four children already."), inner);
            full->setPosition(px + pw / 2, y);
            panel->addChild(full);
        }
        y -= kRowHeight;
        const std::string over = text("backupReplacePrefix", "Replace the progress of ") + shownName(children, Family::activeSlot());
        // Red: it writes over the child's progress.
        auto* replace = pill(over, parents::kDestructive, [this](eng::MenuItem*) { askReplace(); }, inner * 0.8f,
                             parents::kDestructiveInk);
        replace->setName("backupReplace");
        // The child's name is part of this text, so the button can come out wider than the panel's
        // inside and is then shrunk to fit.
        scalePillButton(replace, std::min(1.f, inner / replace->getContentSize().width));
        replace->setPosition(px + pw / 2, y);
        addButton(panel, replace, 1);
    }

    statusLabel->setPosition(px + pw / 2, py + kPadding + statusHeight / 2);
    panel->addChild(statusLabel);
}

void BackupLayer::backUp(int slot) {
    ProgressFile file;
    if (!ProgressBackup::exportChild(slot, file)) {
        status_ = text("backupNotRead", "The progress could not be read.");
        build();
        return;
    }
    std::string where;
    // offer() fills where in both cases, and the text is shown after either prefix.
    if (eng::FileExchange::offer(file.fileName(), file.write(), where))
        status_ = text("backupSavedAt", "Saved: ") + where;
    else
        status_ = text("backupNotWritten", "No file written: ") + where;
    eng::log("backup: %s", status_.c_str());
    build();
}

// Returns nothing to show: a chosen file comes in through the receiver, as a dropped one does.
void BackupLayer::pickFile() { eng::FileExchange::pick(); }

void BackupLayer::receive(const std::string& name, const std::string& bytes) {
    ProgressFile file;
    const ProgressBackup::Result r = ProgressBackup::check(bytes, file);
    // Imported here means that the file passed the check. A refused file also puts away one
    // accepted earlier, so the add and replace buttons go with it.
    haveFile_ = r.outcome == ProgressBackup::Outcome::Imported;
    if (haveFile_) {
        // The raw bytes are kept because both imports take them; file_ serves to show the child's
        // name and the day.
        bytes_ = bytes;
        file_ = file;
        status_.clear();
    } else {
        bytes_.clear();
        status_ = name + ": " + refusalText(r);
    }
    build();
}

void BackupLayer::addAsNewChild() {
    if (!haveFile_) return;
    const ProgressBackup::Result r = ProgressBackup::importAsNewChild(bytes_);
    // The file is put away whether or not the import worked, so a second press cannot add the same
    // child twice; to try again the parent delivers the file again.
    haveFile_ = false;
    bytes_.clear();
    status_ = r.outcome == ProgressBackup::Outcome::Imported ? text("backupAdded", "Added: ") + r.childName : refusalText(r);
    build();
}

void BackupLayer::askReplace() {
    if (!haveFile_) return;
    auto* dialog = ModalLayer::create();
    if (!dialog) return;
    dialog->setDelegete(this);
    // Added to the layer and not to the panel node, so that a rebuild while the question is open
    // does not remove it.
    addChild(dialog, kDialogZ);
    const std::vector<Child> children = Family::children();
    // Both children named: whose progress goes, and whose file takes its place.
    const std::string message = shownName(children, Family::activeSlot()) + " ← " + file_.childName + "\n" +
                                text("backupReplaceQuestion", "Replace this child's progress with the file's?");
    dialog->open(message.c_str());
}

void BackupLayer::result() {
    // Asked again because a file refused while the question was open clears haveFile_.
    if (!haveFile_) return;
    const ProgressBackup::Result r = ProgressBackup::replaceActive(bytes_);
    haveFile_ = false;
    bytes_.clear();
    if (r.outcome == ProgressBackup::Outcome::Imported) {
        // The whole scene is made anew so that what it shows is read again after the replacement;
        // the panel goes with the old scene and needs no build().
        reload();
        return;
    }
    status_ = refusalText(r);
    build();
}

void BackupLayer::reload() {
    // If no scene could be made, the present one stays.
    if (auto* scene = routes::progress(grade_)) eng::Director::getInstance().replaceScene(scene);
}

// Leaving the parent runs onExit, which gives the files back to the parents' screen.
void BackupLayer::close() { removeFromParent(true); }

} // namespace yomineko
