/*
 * Gives engine tests a running scene and a node that records its own life. Before each test the
 * shared director is reset and given a view, then a scene; the test moves time on by stepping the
 * director itself. Probes write "name:event" lines into the fixture's journal, which they borrow
 * and which must outlive them.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/render/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace enginetest {

// Records what happens to it, in order, into a shared journal.
class Probe : public eng::Node {
public:
    // The probe is autoreleased: add it to a parent or hold it in a RefPtr if it is to last.
    static Probe* create(std::vector<std::string>* journal, const std::string& name) {
        auto* p = new Probe();
        p->journal_ = journal;
        p->setName(name);
        p->init();
        return static_cast<Probe*>(p->autorelease());
    }
    void onEnter() override {
        Node::onEnter();
        note("enter");
    }
    void onExit() override {
        Node::onExit();
        note("exit");
    }
    void update(float) override {
        ++updates;
        note("update");
        // Runs last because the hook may remove this node.
        if (onUpdate) onUpdate();
    }
    void tick(float) { note("tick"); }
    void once(float) { note("once"); }
    void note(const std::string& what) {
        if (journal_) journal_->push_back(getName() + ":" + what);
    }
    std::function<void()> onUpdate;
    int updates = 0;

    // Shared by all tests, so compare it with a value read earlier, not with zero.
    static int alive;

protected:
    Probe() { ++alive; }
    ~Probe() override { --alive; }

private:
    std::vector<std::string>* journal_ = nullptr;
};

// A fresh director with a 640 x 960 px view of the 320 x 480 design and a running scene.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::reset();
        view = eng::View::create("test");
        view->setFrameSize(640.f, 960.f);
        view->setDesignResolutionSize(320.f, 480.f, eng::ResolutionPolicy::NoBorder);
        director().setView(view.get());
        scene = eng::Scene::create();
        director().runWithScene(scene.get());
    }
    void TearDown() override {
        // The fixture lets go first, so the reset can free the scene while the journal still
        // exists for exit notes.
        scene.reset();
        view.reset();
        eng::Director::reset();
    }
    static eng::Director& director() { return eng::Director::getInstance(); }
    static void steps(int n) {
        for (int i = 0; i < n; ++i) director().step();
    }
    eng::Scene* running() const { return director().getRunningScene(); }

    eng::RefPtr<eng::View> view;
    eng::RefPtr<eng::Scene> scene;
    std::vector<std::string> journal;
};

} // namespace enginetest
