#pragma once

// A quiz in a QA session: the store preset by script, the quiz started directly, and
// helpers to reach the scene, its nodes, the events and the question records.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/content/DataString.h"
#include "game/quiz/DetailScene.h"
#include "game/quiz/QuizRules.h"
#include "hosts/headless/QaSession.h"
#include "tests/support/NodeBox.h"

namespace yomineko::test {

struct Screen {
    int width, height;
};

inline std::string screenName(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// The built resource tree with grade 1's question file replaced, in a folder of its own for
// as long as it lives: every folder is a link to the built one, except "data", whose other
// files are linked one by one.
class QuestionOneResources {
public:
    explicit QuestionOneResources(const std::string& question1) {
        namespace fs = std::filesystem;
        static int made = 0;
        root = fs::temp_directory_path() /
               ("yk-quiz-fixture-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        const fs::path built = YK_RESOURCE_DIR;
        for (const auto& entry : fs::directory_iterator(built))
            if (entry.path().filename() != "data") fs::create_symlink(entry.path(), root / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(built / "data"))
            if (entry.path().filename() != "question1.txt")
                fs::create_symlink(entry.path(), root / "data" / entry.path().filename());
        std::ofstream(root / "data" / "question1.txt") << question1;
    }
    ~QuestionOneResources() { std::filesystem::remove_all(root); }
    QuestionOneResources(const QuestionOneResources&) = delete;
    QuestionOneResources& operator=(const QuestionOneResources&) = delete;

    std::filesystem::path root;
};

class QuizStage {
public:
    // presets: script lines run before the quiz starts ("set KEY INT" ...).
    explicit QuizStage(const std::string& presets, Screen screen = {640, 960}, const std::string& dataDir = "",
                       const std::string& resourceDir = YK_RESOURCE_DIR) {
        qa::QaOptions options;
        options.frameWidth = screen.width;
        options.frameHeight = screen.height;
        options.dataDir = dataDir;
        options.resourceDir = resourceDir;
        session = std::make_unique<qa::QaSession>(options);
        ok = session->run(presets + "\nstart quiz\nframes 1");
    }

    DetailScene* quiz() const {
        eng::Scene* scene = session->runningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* q = dynamic_cast<DetailScene*>(child)) return q;
        return nullptr;
    }

    bool run(const std::string& script) {
        const bool done = session->run(script);
        if (!done) ADD_FAILURE() << session->error();
        return done;
    }
    bool frames(int n) { return n <= 0 || run("frames " + std::to_string(n)); }
    // Steps until the question's frame counter reads n (it stops while a question is over).
    bool toFrame(int n) { return frames(n - quiz()->getFrameCount()); }
    bool tapText(const std::string& text) { return run("tap-text " + text); }
    bool tapPicture(const std::string& picture) { return run("tap-picture " + picture); }
    bool tapAt(const eng::Vec2& p) { return run("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    int key(const std::string& name) const { return session->key(name); }

    // The reading of question q of the drill, straight from the question file.
    static std::vector<std::string> readingOf(int grade, int drill, int q) {
        const std::string key = eng::format("q%d", quiz::recordNumber(drill, q));
        const char* value = DataString(key.c_str(), grade, nullptr);
        if (!value) return {};
        const auto fields = quiz::recordFields(value);
        return fields.size() > 1 ? quiz::eachChar(fields[1]) : std::vector<std::string>{};
    }

    // Plays the current question right: waits until the fish are out, taps each kana.
    bool answerRight(int grade, int drill) {
        if (!toFrame(100)) return false;
        for (const auto& c : readingOf(grade, drill, quiz()->getQuestionNo()))
            if (!tapText(c)) return false;
        return true;
    }

    // A choice on a fish that is not the reading's first character.
    std::string wrongChoice() const {
        const auto& choices = quiz()->getChoices();
        const auto& reading = quiz()->getReading();
        for (int i = 0; i < quiz::kFishPerQuestion; ++i)
            if (choices[static_cast<size_t>(i)] != reading.front()) return choices[static_cast<size_t>(i)];
        return {};
    }

    std::vector<qa::Event> events(const std::string& type, const std::string& name = "") const {
        return session->eventsOf(type, name);
    }
    size_t count(const std::string& type, const std::string& name) const { return events(type, name).size(); }
    // Events of a type from the given frame on.
    std::vector<qa::Event> eventsSince(unsigned long frame, const std::string& type) const {
        std::vector<qa::Event> out;
        for (const auto& e : session->events())
            if (e.frame >= frame && e.type == type) out.push_back(e);
        return out;
    }

    eng::Node* child(int tag) const { return quiz()->getChildByTag(tag); }
    eng::Node* childShowing(const std::string& picture) const {
        for (eng::Node* c : quiz()->getChildren())
            if (c->getPictureName() == picture) return c;
        return nullptr;
    }
    eng::Size visibleSize() const { return eng::Director::getInstance().getVisibleSize(); }
    eng::Vec2 visibleOrigin() const { return eng::Director::getInstance().getVisibleOrigin(); }

    std::unique_ptr<qa::QaSession> session;
    bool ok = false;
};

inline std::string questionKey(int g, int d, int q) { return eng::format("question%d_%d_%d_is_clear", g, d, q); }
inline std::string stampKey(int g, int d) { return eng::format("question%d-%d", g, d); }

// "set" lines marking questions 1..n of the drill cleared.
inline std::string clearedPresets(int g, int d, int n) {
    std::string s;
    for (int q = 1; q <= n; ++q) s += "set " + questionKey(g, d, q) + " 1\n";
    return s;
}

using yktest::worldBox;
using yktest::worldCentre;

// True when the boxes share more than an edge.
inline bool overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

// True when the box lies wholly inside the visible area (to 0.01 points).
inline bool insideVisible(const eng::Rect& box) {
    const eng::Vec2 o = eng::Director::getInstance().getVisibleOrigin();
    const eng::Size v = eng::Director::getInstance().getVisibleSize();
    return box.getMinX() >= o.x - 0.01f && box.getMaxX() <= o.x + v.width + 0.01f && box.getMinY() >= o.y - 0.01f &&
           box.getMaxY() <= o.y + v.height + 0.01f;
}

// The first image button of the scene showing the picture, or null.
inline eng::ImageMenuItem* imageButton(eng::Node* scene, const std::string& picture) {
    for (eng::Node* menu : scene->getChildren())
        for (eng::Node* item : menu->getChildren())
            if (auto* b = dynamic_cast<eng::ImageMenuItem*>(item); b && b->getNormalImageName() == picture) return b;
    return nullptr;
}

} // namespace yomineko::test
