#pragma once

// Shared pieces of the overlay tests: a QA session on a chosen screen, a probe scene whose
// own button and touch listener record every touch that reaches it, and small node finders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/content/LocalizedString.h"
#include "hosts/headless/QaSession.h"
#include "tests/support/NodeBox.h"

namespace yomineko::test {

// A scene under the overlays: a full-screen invisible button and a plain listener below it,
// each counting what reaches it.
class ProbeLayer : public eng::Layer {
public:
    static ProbeLayer* create() {
        auto* layer = new ProbeLayer();
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    int buttonPresses = 0;
    int touchesHeard = 0;

protected:
    bool init() override {
        if (!eng::Layer::init()) return false;
        const eng::Director& d = eng::Director::getInstance();
        auto* catcher = eng::ImageMenuItem::create("", "", [this](eng::MenuItem*) { ++buttonPresses; });
        catcher->setContentSize(d.getWinSize());
        catcher->setPosition(d.getWinSize().width / 2.f, d.getWinSize().height / 2.f);
        auto* menu = eng::Menu::create(catcher);
        menu->setPosition(0.f, 0.f);
        addChild(menu, 0);
        auto* listener = eng::TouchListener::create();
        listener->onTouchBegan = [this](eng::Touch*) {
            ++touchesHeard;
            return true;
        };
        d.getTouchDispatcher()->addListenerWithSceneGraphPriority(listener, this);
        return true;
    }
};

struct Screen {
    int width, height;
    const char* language;
};

inline std::string screenName(const Screen& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + "_" + s.language;
}

// One QA session with the probe scene running and a log sink of our own.
class OverlayStage {
public:
    explicit OverlayStage(const Screen& screen) {
        qa::QaOptions options;
        options.frameWidth = screen.width;
        options.frameHeight = screen.height;
        options.language = screen.language;
        options.resourceDir = YK_RESOURCE_DIR;
        session = std::make_unique<qa::QaSession>(options);
        ok = session->run("launch\nframes 1");
        auto* scene = eng::Scene::create();
        probe = ProbeLayer::create();
        scene->addChild(probe);
        eng::Director::getInstance().replaceScene(scene);
        ok = ok && session->run("frames 2");
        log = std::make_shared<eng::MemoryLogSink>();
        eng::Log::addSink(log);
    }
    ~OverlayStage() { eng::Log::removeSink(log); }

    eng::Scene* scene() const { return eng::Director::getInstance().getRunningScene(); }
    bool frames(int n) { return session->run("frames " + std::to_string(n)); }
    bool tap(const eng::Vec2& p) { return session->run("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    bool logged(const std::string& text) const { return log->contains(text); }
    int logCount(const std::string& text) const {
        int n = 0;
        for (const auto& line : log->lines) n += line.text == text;
        return n;
    }
    eng::Size visibleSize() const { return eng::Director::getInstance().getVisibleSize(); }
    eng::Vec2 visibleOrigin() const { return eng::Director::getInstance().getVisibleOrigin(); }

    std::unique_ptr<qa::QaSession> session;
    ProbeLayer* probe = nullptr;
    std::shared_ptr<eng::MemoryLogSink> log;
    bool ok = false;
};

// The value of "language" this process reads; the table is loaded once per process, so a
// case for another language can only run in a process of its own (as ctest runs them).
inline bool languageIs(const char* expected) {
    const char* value = LocalizedString("language", nullptr);
    return value && std::string(value) == expected;
}
#define SKIP_UNLESS_LANGUAGE(lang)                                                                \
    if (!::yomineko::test::languageIs(lang))                                                     \
    GTEST_SKIP() << "the strings table of this process is another language; run each case alone"

using yktest::worldBox;
using yktest::worldCentre;

// Every node below root (depth first) of type T.
template <class T>
void collect(eng::Node* root, std::vector<T*>& out) {
    for (eng::Node* child : root->getChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
        collect(child, out);
    }
}
template <class T>
std::vector<T*> all(eng::Node* root) {
    std::vector<T*> out;
    collect(root, out);
    return out;
}

// First image menu item below root whose normal picture is name, or null.
inline eng::ImageMenuItem* itemWithPicture(eng::Node* root, const std::string& name) {
    for (auto* item : all<eng::ImageMenuItem>(root))
        if (item->getNormalImageName() == name) return item;
    return nullptr;
}

// First sprite that is a direct child of root with the picture, or null.
inline eng::Sprite* spriteWithPicture(eng::Node* root, const std::string& name) {
    for (eng::Node* child : root->getChildren())
        if (auto* s = dynamic_cast<eng::Sprite*>(child); s && s->getPictureName() == name) return s;
    return nullptr;
}

} // namespace yomineko::test
