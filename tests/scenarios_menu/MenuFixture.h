/*
 * Runs the game in a headless session and turns its state into values that a test can compare.
 * MenuStage puts the keys and the start command into one script, and a test checks ok before it
 * relies on the scene. The finders look up the running scene again on each call, so they give null
 * or 0 once another scene has replaced the menu. The free helpers build the key lists that the
 * constructor writes.
 */
#pragma once

// The drill menu through the QA session: store keys set before the scene is built, time
// measured from the scene's creation, and finders for its tagged nodes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "game/menu/MenuScene.h"
#include "hosts/common/SceneStarter.h"
#include "hosts/headless/QaSession.h"

namespace yomineko::test {

// The size of the frame, not of the visible area the scene lays out in: a 640x960 frame gives a
// visible area of 320x480.
struct Screen {
    int width, height;
};

inline std::string screenName(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

using Keys = std::vector<std::pair<std::string, int>>;

// Drill levels of one grade, drill 1 first, as store keys.
inline Keys levels(int grade, const std::vector<int>& drillLevels) {
    Keys keys;
    // A level of 0 is written as a key too. levels(2, {3, 0, 2}) sets question2-1 to 3,
    // question2-2 to 0 and question2-3 to 2.
    for (size_t i = 0; i < drillLevels.size(); ++i)
        keys.emplace_back("question" + std::to_string(grade) + "-" + std::to_string(i + 1), drillLevels[i]);
    return keys;
}

// n drills at level 3 and then one drill at `rest` (0 = none): points 3n + rest.
inline std::vector<int> points(int total) {
    // A total of 8 gives 3, 3, 2 and a total of 9 gives 3, 3, 3. A total of 0 gives an empty list,
    // so no level key is written.
    std::vector<int> out(static_cast<size_t>(total / 3), 3);
    if (total % 3) out.push_back(total % 3);
    return out;
}

// The left list is taken by value and extended, so neither argument changes. Repeated keys are
// kept and are set in list order.
inline Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class MenuStage {
public:
    explicit MenuStage(const Keys& keys, Screen screen = {640, 960}, const char* language = "ja") {
        qa::QaOptions options;
        options.frameWidth = screen.width;
        options.frameHeight = screen.height;
        options.language = language;
        options.resourceDir = YK_RESOURCE_DIR;
        session = std::make_unique<qa::QaSession>(options);
        std::string script;
        for (const auto& [key, value] : keys) script += "set " + key + " " + std::to_string(value) + "\n";
        // The start has to follow the set lines, because the menu reads the store while it is
        // being built.
        script += "start menu\n";
        ok = session->run(script);
        // Read after the script has run, so time 0 for at() and now() is the first moment a test
        // can act.
        startFrame = session->frame();
    }

    MenuScene* menu() const {
        eng::Scene* scene = session->runningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* m = dynamic_cast<MenuScene*>(child)) return m;
        return nullptr;
    }
    // Advances until `seconds` after the scene was made (never backwards).
    bool at(double seconds) {
        // Sixty frames make a second, so 2.05 becomes frame 123. Rounding keeps a product that
        // falls just below a whole number from losing a frame.
        const long target = std::lround(seconds * 60.0);
        const long done = static_cast<long>(session->frame() - startFrame);
        if (target <= done) return true;
        return session->run("frames " + std::to_string(target - done));
    }
    double now() const { return (session->frame() - startFrame) / 60.0; }
    bool run(const std::string& script) { return session->run(script); }
    bool tap(const eng::Vec2& p) { return session->run("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    bool tapNode(const eng::Node* node) {
        // The middle of the node in its own coordinates is converted to world space, so its scale
        // and its parents' positions are accounted for. The node must not be null.
        const eng::Size s = node->getContentSize();
        return tap(node->convertToWorldSpace(eng::Vec2(s.width / 2.f, s.height / 2.f)));
    }
    int key(const std::string& name) const { return session->key(name); }

    // Events whose name (or first argument) is `what`.
    std::vector<qa::Event> events(const std::string& type, const std::string& what) const {
        std::vector<qa::Event> out;
        for (const qa::Event& e : session->eventsOf(type)) {
            // Both comparisons need the whole text, not a part of it. A sound is found by its
            // file, a host call by its name and a log entry by its message.
            bool match = e.name == what;
            if (!match && e.args.is_array() && !e.args.empty() && e.args[0].is_string())
                match = e.args[0].get<std::string>() == what;
            if (match) out.push_back(e);
        }
        return out;
    }
    size_t sounds(const std::string& file) const { return events("sound", file).size(); }
    bool logged(const std::string& text) const { return !events("log", text).empty(); }
    // Class name of the running scene's layer ("MenuScene", "DetailScene", "MainScene").
    std::string sceneName() const { return host::sceneName(session->runningScene()); }
    bool menuIsRunning() const { return menu() != nullptr; }

    eng::Node* tagged(int tag) const { return menu() ? menu()->getChildByTag(tag) : nullptr; }
    int countTagged(int tag) const {
        // Counts duplicates that tagged() would hide, as it returns a single node.
        int n = 0;
        if (menu())
            for (eng::Node* child : menu()->getChildren()) n += child->getTag() == tag;
        return n;
    }
    // The menu item inside the scene child with the tag (a drill's stamp or number menu).
    eng::MenuItem* itemIn(int menuTag) const {
        eng::Node* holder = tagged(menuTag);
        // The empty check must come before front(), which is undefined on an empty list.
        if (!holder || holder->getChildren().empty()) return nullptr;
        return dynamic_cast<eng::MenuItem*>(holder->getChildren().front());
    }
    eng::Node* firstWithPicture(const std::string& picture) const {
        if (menu())
            for (eng::Node* child : menu()->getChildren())
                if (child->getPictureName() == picture) return child;
        return nullptr;
    }
    eng::MenuItem* button(const std::string& picture) const {
        // Searches one level deeper than firstWithPicture(), because the items sit inside menu
        // nodes, and compares the image of the normal state.
        if (menu())
            for (eng::Node* child : menu()->getChildren())
                for (eng::Node* item : child->getChildren())
                    if (auto* mi = dynamic_cast<eng::ImageMenuItem*>(item); mi && mi->getNormalImageName() == picture)
                        return mi;
        return nullptr;
    }
    eng::Label* balloonLabel() const {
        if (menu())
            for (eng::Node* child : menu()->getChildren())
                if (auto* l = dynamic_cast<eng::Label*>(child)) return l;
        return nullptr;
    }
    int fishCount() const {
        int n = 0;
        // Nine pairs of two fish use the tags 500 to 517.
        for (int tag = 500; tag < 518; ++tag) n += countTagged(tag);
        return n;
    }

    eng::Size visibleSize() const { return eng::Director::getInstance().getVisibleSize(); }
    eng::Vec2 visibleOrigin() const { return eng::Director::getInstance().getVisibleOrigin(); }

    std::unique_ptr<qa::QaSession> session;
    unsigned long startFrame = 0;
    bool ok = false;
};

} // namespace yomineko::test
