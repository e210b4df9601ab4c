// The touch boxes of the parents' screens and the home badge on four phone and tablet
// screens: every control a finger uses takes at least 44 x 44 design points and no two
// controls that answer at the same time overlap.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/common/Buttons.h"
#include "game/common/Routes.h"
#include "game/content/LocalizedString.h"
#include "game/family/ChildrenLayer.h"
#include "game/family/Family.h"
#include "game/family/NameEntryLayer.h"
#include "game/family/ParentsDoor.h"
#include "game/family/TurnPicker.h"
#include "game/progress/ProgressScene.h"
#include "hosts/headless/QaSession.h"
#include "tests/support/NodeBox.h"
#include "tests/support/TestSupport.h"

namespace yomineko::test {
namespace {

struct Screen {
    int width, height;
};
// The shapes run from 3:4, the widest, to 1080x2340, more than twice as high as wide, so a layout
// is tried both short of height and short of width.
constexpr Screen kScreens[] = {{640, 960}, {1080, 1920}, {768, 1024}, {1080, 2340}};

std::string nameOf(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

struct Control {
    std::string what;
    eng::Rect box;
};

// A node can be visible itself yet sit under a hidden parent, so the whole chain up to the root
// has to agree.
bool shown(const eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The controls under root that take touches now: visible, enabled items of enabled menus and
// the parents' door. A whole-screen catcher (an item with no picture as large as the visible
// area) is the background of an overlay, not a control.
void collectControls(eng::Node* node, std::vector<Control>& out) {
    if (auto* item = dynamic_cast<eng::MenuItem*>(node)) {
        // An item whose parent is not a menu leaves this null, and then only the item's own state
        // decides.
        auto* menu = dynamic_cast<eng::Menu*>(item->getParent());
        const eng::Size v = eng::Director::getInstance().getVisibleSize();
        const eng::Rect box = yktest::worldBox(item);
        // All the conditions must hold together, so a large item that has a picture is still
        // counted as a control. The one point of tolerance absorbs rounding in the box.
        const bool catcher = item->getPictureName().empty() && dynamic_cast<eng::ImageMenuItem*>(item) &&
                             box.size.width >= v.width - 1 && box.size.height >= v.height - 1;
        if (shown(item) && item->isEnabled() && (!menu || menu->isEnabled()) && !catcher) {
            std::string what = item->getName().empty() ? item->getTypeName() : item->getName();
            if (auto* label = dynamic_cast<eng::LabelMenuItem*>(item)) what += " '" + label->getLabel()->getString() + "'";
            else what += " " + item->getPictureName();
            out.push_back({what, box});
        }
        // The search stops at a menu item, counted or not, so nodes inside it never appear as
        // controls of their own. Below a door it goes on.
        return;
    }
    if (dynamic_cast<ParentsDoor*>(node) && shown(node)) out.push_back({"door", yktest::worldBox(node)});
    for (eng::Node* c : node->getChildren()) collectControls(c, out);
}

// Checks the size of each control under root and then every pair for overlap. An empty list fails,
// as otherwise a screen that had not been built would pass without a single check.
void expectFingerSized(eng::Node* root, const std::string& where) {
    std::vector<Control> controls;
    collectControls(root, controls);
    EXPECT_FALSE(controls.empty()) << where;
    constexpr float kSlack = 0.01f;
    for (const Control& c : controls) {
        EXPECT_GE(c.box.size.width, kSmallestTouch - kSlack) << where << ": " << c.what << " too narrow";
        EXPECT_GE(c.box.size.height, kSmallestTouch - kSlack) << where << ": " << c.what << " too low";
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const eng::Rect& a = controls[i].box;
            const eng::Rect& b = controls[j].box;
            // w and h are the sides of the shared area, negative when the boxes are apart. Spans 0
            // to 50 and 40 to 90 share 10 across, but that counts only if the heights meet as
            // well; boxes that merely touch at an edge pass.
            const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
            const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
            EXPECT_FALSE(w > kSlack && h > kSlack) << where << ": " << controls[i].what << " overlaps " << controls[j].what;
        }
}

// Depth first, starting with the node itself; gives the first match, or null if there is none or
// the node is null.
template <class T>
T* find(eng::Node* node) {
    if (!node) return nullptr;
    if (auto* t = dynamic_cast<T*>(node)) return t;
    for (eng::Node* c : node->getChildren())
        if (auto* t = find<T>(c)) return t;
    return nullptr;
}

class ParentsTouchBoxes : public ::testing::TestWithParam<const char*> {};

// Runs once per language and walks all the screens in one test, with a new session and data folder
// for each. The screens are opened in turn within that session, so later steps build on the scene
// left by earlier ones.
TEST_P(ParentsTouchBoxes, EveryControlIsFingerSizedAndApartOnEveryScreen) {
    for (const Screen& screen : kScreens) {
        const std::string where = std::string(GetParam()) + " " + nameOf(screen);
        SCOPED_TRACE(where);
        resetLocalizedStringTable();
        // Declared before the session, so it is destroyed after it and the folder object outlives
        // its user.
        yktest::TempDir dir;
        qa::QaOptions o;
        o.frameWidth = screen.width;
        o.frameHeight = screen.height;
        o.dataDir = dir.path();
        o.resourceDir = YK_RESOURCE_DIR;
        o.language = GetParam();
        qa::QaSession s(o);
        ASSERT_TRUE(s.run("set whereFrom 2\nset guide 1\nstart main\nwait 1")) << s.error();
        // The children are added after the first start, so the home scene is replaced below to
        // have one built with all three. Their names differ in script and length.
        ASSERT_TRUE(Family::add("はなこ", 1));
        ASSERT_TRUE(Family::add("Alexandra", 2));
        ASSERT_TRUE(Family::add("ゆう", 3));
        ASSERT_TRUE(s.run("set whereFrom 2")) << s.error();
        eng::Director::getInstance().replaceScene(routes::home());
        ASSERT_TRUE(s.run("wait 1")) << s.error();
        eng::Scene* home = s.runningScene();
        ASSERT_NE(home, nullptr);
        // The home screen's two family controls: the door and the badge.
        std::vector<Control> family;
        collectControls(home, family);
        // Only the size of these two is checked here; other home controls are passed over. The
        // badge is matched by the start of its description, because collectControls adds the
        // picture name after the item's name.
        for (const Control& c : family)
            if (c.what == "door" || c.what.rfind("turnBadge", 0) == 0) {
                EXPECT_GE(c.box.size.width, kSmallestTouch - 0.01f) << c.what;
                EXPECT_GE(c.box.size.height, kSmallestTouch - 0.01f) << c.what;
            }
        auto* picker = TurnPicker::create();
        home->addChild(picker, 5000);
        // A frame is run after each change of screen, before any boxes are measured.
        ASSERT_TRUE(s.run("frames 1"));
        expectFingerSized(picker, where + " turn picker");
        picker->close();

        eng::Director::getInstance().replaceScene(ProgressScene::createScene(2));
        ASSERT_TRUE(s.run("frames 2"));
        auto* picture = find<ProgressScene>(s.runningScene());
        ASSERT_NE(picture, nullptr);
        expectFingerSized(picture, where + " progress picture");
        // The kanji with the most words of all grades: its list turns its pages.
        int many = 0, manyGrade = 1;
        size_t most = 0;
        for (int g = 1; g <= 6; ++g) {
            picture->showGrade(g);
            // An index k means something only within the grade shown at that moment, so the grade
            // is kept with it. On a tie the first kanji found stays.
            for (size_t k = 0; k < picture->content().kanji.size(); ++k)
                if (picture->content().kanji[k].words.size() > most) {
                    most = picture->content().kanji[k].words.size();
                    many = static_cast<int>(k);
                    manyGrade = g;
                }
        }
        // Thirteen words or more are needed for the list to run past one page; with fewer, the
        // page controls would go unmeasured.
        ASSERT_GT(most, 12u) << "a kanji whose words fill more than a page";
        // The search ends on grade 6, so the winning grade must be shown again before its index is
        // used.
        picture->showGrade(manyGrade);
        picture->showDetail(many, 0);
        ASSERT_TRUE(s.run("frames 1"));
        eng::Node* detail = picture->getChildByTag(100);   // the word list's tag
        ASSERT_NE(detail, nullptr);
        expectFingerSized(detail, where + " word list");

        auto* children = ChildrenLayer::create(2);
        picture->addChild(children, 200);
        ASSERT_TRUE(s.run("frames 1"));
        expectFingerSized(children, where + " children");
        children->askRemove(2);
        ASSERT_TRUE(s.run("frames 1"));
        eng::Node* confirm = children->getChildByTag(2);
        ASSERT_NE(confirm, nullptr);
        expectFingerSized(confirm, where + " remove a child");
        // The question is taken away before the name entry is opened, so the two overlays are not
        // up together.
        confirm->removeFromParent(true);
        children->askRename(1);
        ASSERT_TRUE(s.run("frames 1"));
        // Looked up by type anywhere below the children layer, unlike the word list and the
        // removal question, which are direct children found by tag.
        auto* entry = find<NameEntryLayer>(children);
        ASSERT_NE(entry, nullptr);
        expectFingerSized(entry, where + " name entry");
    }
    // The table is shared beyond one session, so it is reset here too, and later tests do not
    // start with the strings of the last language.
    resetLocalizedStringTable();
}

// The last argument makes the language the end of the test's name, so a failure reads as ja, en or
// zh and not as 0, 1 or 2.
INSTANTIATE_TEST_SUITE_P(Languages, ParentsTouchBoxes, ::testing::Values("ja", "en", "zh"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace yomineko::test
