/*
 * Shows a panel over the screen in which one string, name_, is edited. The engine's text input and
 * the three buttons lead to the same few methods, so a key and its button behave alike. Each edit
 * passes through the ChildName helpers and is then drawn again by show(). Text input begins as the
 * last step of initWith and is ended on every way out, since its callbacks hold a bare this.
 * closing_ lets only the first of done() and cancel() take effect.
 */
#include "game/family/NameEntryLayer.h"

#include "engine/Engine.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/TextInput.h"
#include "game/common/Buttons.h"
#include "game/common/ParentsLook.h"
#include "game/content/LocalizedString.h"
#include "game/family/ChildName.h"

namespace yomineko {

namespace {
using parents::kInk;
using parents::kPaper;
constexpr eng::Color4B kField{255, 255, 255, 255};
constexpr eng::Color4B kButton = parents::kChosen, kPlainButton = parents::kPlainButton;
constexpr float kPanelWidth = 240.f, kPanelHeight = 140.f;
constexpr float kTitleFontSize = 13.f, kFieldFontSize = 14.f, kButtonFontSize = 13.f;
constexpr float kFieldHeight = 28.f, kPadding = 10.f, kButtonPadding = 6.f, kButtonWidth = 60.f;
constexpr const char* kCaret = "|";

// Three buttons side by side, a third of the panel apart: their touch boxes never meet.
eng::LabelMenuItem* button(const std::string& s, const eng::Color4B& back, eng::MenuCallback cb) {
    return pillButton(parents::label(s, kButtonFontSize), back, kButtonPadding, std::move(cb), kButtonWidth);
}
} // namespace

NameEntryLayer* NameEntryLayer::create(const std::string& initial, std::function<void(const std::string&)> onDone) {
    return eng::createInitialised(new NameEntryLayer(), &NameEntryLayer::initWith, initial, std::move(onDone));
}

NameEntryLayer::~NameEntryLayer() = default;

bool NameEntryLayer::initWith(const std::string& initial, std::function<void(const std::string&)> onDone) {
    if (!eng::Layer::init()) return false;
    // The starting name is cleaned too, so name_ keeps the rules for names before the first key is
    // typed.
    name_ = cleanName(initial);
    onDone_ = std::move(onDone);
    auto& director = eng::Director::getInstance();
    const eng::Size v = director.getVisibleSize();
    const eng::Vec2 o = director.getVisibleOrigin();

    addDimBackdrop(this, parents::kDim);
    onBackKey(this, [this] { cancel(); });

    const float pw = std::min(kPanelWidth, v.width - 20), ph = kPanelHeight;
    // py is the panel's lower edge, so the panel stands on the middle of the screen and the lower
    // half stays free.
    const float px = o.x + (v.width - pw) / 2, py = o.y + v.height * 0.5f;
    auto* panel = eng::ColorLayer::create(kPaper, pw, ph);
    panel->setPosition(px, py);
    addChild(panel, 1);
    auto* title = parents::label(LocalizedString("nameEntryTitle", "Type a name"), kTitleFontSize);
    title->setPosition(pw / 2, ph - kPadding - 6);
    panel->addChild(title);
    auto* field = eng::ColorLayer::create(kField, pw - 2 * kPadding, kFieldHeight);
    field->setPosition(kPadding, ph / 2 - kFieldHeight / 2 + 10);
    panel->addChild(field);
    field_ = parents::label("", kFieldFontSize);
    field_->setPosition((pw - 2 * kPadding) / 2, kFieldHeight / 2);
    field->addChild(field_);

    auto* ok = button(LocalizedString("nameOk", "OK"), kButton, [this](eng::MenuItem*) { done(); });
    auto* no = button(LocalizedString("nameCancel", "Cancel"), kPlainButton, [this](eng::MenuItem*) { cancel(); });
    auto* del = button("←", kPlainButton, [this](eng::MenuItem*) { erase(); });
    // The buttons are children of the layer, not of the panel, so their places are in the layer's
    // coordinates and start from px and py. With a panel 240 wide the centres are 40, 120 and 200
    // from its left edge.
    const float by = py + kPadding + kSmallestTouch / 2 - 6;
    no->setPosition(px + pw / 6, by);
    del->setPosition(px + pw / 2, by);
    ok->setPosition(px + pw * 5 / 6, by);
    addButton(this, no, 2);
    addButton(this, del, 2);
    addButton(this, ok, 2);
    show();

    eng::TextInput::begin({[this](const std::string& t) { type(t); }, [this] { erase(); }, [this] { done(); }});
    return true;
}

void NameEntryLayer::onExit() {
    // Also covers a layer taken away with its scene, without done() or cancel(). After either of
    // those this is a second end() for the same begin().
    eng::TextInput::end();
    eng::Layer::onExit();
}

void NameEntryLayer::show() { field_->setString(name_ + kCaret); }

void NameEntryLayer::type(const std::string& text) {
    name_ = appendToName(name_, text);
    show();
}

void NameEntryLayer::erase() {
    name_ = eraseLastChar(name_);
    show();
}

void NameEntryLayer::done() {
    // An empty name leaves the field open. closing_ stops a second Return or tap from calling
    // onDone_ again while the first call is running.
    if (closing_ || name_.empty()) return;
    closing_ = true;
    eng::TextInput::end();
    // Keep this layer alive through the callback, which may rebuild the whole screen.
    const eng::RefPtr<NameEntryLayer> keep(this);
    if (onDone_) onDone_(name_);
    // The callback may already have taken this layer out of the tree, so there may be no parent
    // left.
    if (getParent()) removeFromParent(true);
}

void NameEntryLayer::cancel() {
    if (closing_) return;
    closing_ = true;
    eng::TextInput::end();
    // This may free the layer, so it stays the last statement: no member may be touched after it.
    removeFromParent(true);
}

} // namespace yomineko
