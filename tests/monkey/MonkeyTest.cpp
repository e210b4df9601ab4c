// A seeded monkey plays the whole game from launch: taps anywhere and on visible buttons,
// drags, double taps, taps during fades, background and foreground, waits of any length,
// and often the right kana so drills end and the plate fills. After every command the
// game must still be whole: one screen running, store values in their ranges, no cleared
// question lost except by a retry of a full drill or a confirmed deletion, a bounded node
// tree, no action or timer of a left screen still alive.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/Engine.h"
#include "game/menu/MenuScene.h"
#include "game/overlays/ModalLayer.h"
#include "game/quiz/DetailScene.h"
#include "game/quiz/QuizRules.h"
#include "game/title/Cover.h"
#include "game/title/MainScene.h"
#include "hosts/headless/QaSession.h"
#include "tests/support/NodeBox.h"

namespace yomineko::test {
namespace {

constexpr int kGrades = 6, kDrills = 30, kQuestions = 10;
constexpr size_t kNodeCap = 1500;       // a busy menu holds a few hundred nodes
constexpr int kStoreCheckEvery = 40;    // commands between whole-store range checks
constexpr int kProbeTag = -7070;
constexpr int kSceneGoneWithin = 3;     // steps after the change by which the old screen is freed

std::string fmt(const char* f, int a) { return eng::format(f, a); }
std::string clearKey(int g, int d, int q) { return eng::format("question%d_%d_%d_is_clear", g, d, q); }
std::string stampKey(int g, int d) { return eng::format("question%d-%d", g, d); }

// ---------------------------------------------------------------- presets

std::string presetFeeding() {
    // Grade 1 at 8 points: four drills with stamp 2 (eight questions each), plate at 8 pairs.
    std::string s = "set selectedGrade 1\n";
    for (int d = 1; d <= 4; ++d) {
        s += "set " + stampKey(1, d) + " 2\n";
        for (int q = 1; q <= 8; ++q) s += "set " + clearKey(1, d, q) + " 1\n";
    }
    return s + "set oldTotalScore1 8\nset oldtotal1 8\nset catstatus1 0\nset guide 1\n";
}

std::string presetAlmostComplete() {
    // Grade 2 at 89 points: 29 full drills, drill 30 at stamp 2 with question 10 missing.
    std::string s = "set selectedGrade 2\nset selectedDrill 30\n";
    for (int d = 1; d <= kDrills; ++d) {
        s += "set " + stampKey(2, d) + (d < kDrills ? " 3\n" : " 2\n");
        for (int q = 1; q <= kQuestions; ++q)
            if (d < kDrills || q < kQuestions) s += "set " + clearKey(2, d, q) + " 1\n";
    }
    return s + "set oldTotalScore2 89\nset oldtotal2 8\nset catstatus2 9\n";
}

struct MonkeyCase {
    const char* name;
    uint32_t seed;
    int width, height;
    const char* language;
    std::string presets;
    double gameMinutes;
    int kanaBias;  // percent of quiz commands that tap the right kana
    int goalGrade; // the grade the monkey heads for
    int drillBias; // percent of commands in the drill menu that open the first drill without a full stamp
    std::string start = "launch"; // how the game starts (`start menu`, ...)
    // The presets hold values no play writes: only the keys the game writes are checked.
    bool extremePresets = false;
};

// Values far outside every key's range, and a few just outside.
constexpr int32_t kExtremes[] = {INT32_MIN, INT32_MIN + 1, -1000000, -1, 2, 7, 12, 99, 1000001, INT32_MAX - 1, INT32_MAX};

// A store whose keys (any of the catalogue, some sound, most not) hold values no play could
// have written: a damaged file or a bad backup. seed picks keys and values.
std::string presetExtreme(uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto value = [&] { return std::to_string(kExtremes[pick(0, static_cast<int>(std::size(kExtremes)) - 1)]); };
    const int g = pick(1, kGrades), d = pick(1, kDrills), q = pick(1, kQuestions);
    const std::string review = eng::format("review%d_%d_%d_", g, d, q);
    const std::vector<std::string> keys = {
        "selectedGrade", "selectedDrill", "whereFrom", "not568", "back", "guide", clearKey(g, d, q), stampKey(g, d),
        fmt("grade%d_isclear", g), fmt("catstatus%d", g), fmt("oldTotalScore%d", g), fmt("oldtotal%d", g),
        fmt("%disselected", 1000 + pick(0, 9)), fmt("answeredOnDay%d", 20185 - pick(0, 13)), "childCount", "childActive",
        "childNextId", fmt("child%d_id", pick(2, 4)), fmt("child%d_colour", pick(1, 4)), review + "misses",
        review + "lastmiss", review + "box", review + "boxday", "reviewPlay", "gentleMode"};
    // A grade the monkey can reach, with a card that is in a box; then the damage.
    std::string s = "set selectedGrade " + std::to_string(g) + "\nset " + review + "box 1\nset " + review + "misses 1\n";
    for (int n = pick(4, 12); n > 0; --n) s += "set " + keys[static_cast<size_t>(pick(0, static_cast<int>(keys.size()) - 1))] + " " + value() + "\n";
    return s;
}

// ---------------------------------------------------------------- probes

// Sits invisible in each screen's scene and reports when the scene is freed.
class ScreenProbe : public eng::Node {
public:
    static ScreenProbe* create(std::shared_ptr<std::set<int>> gone, int id) {
        auto* p = new ScreenProbe();
        p->init();
        p->gone_ = std::move(gone);
        p->id_ = id;
        p->autorelease();
        return p;
    }
    ~ScreenProbe() override { gone_->insert(id_); }

private:
    std::shared_ptr<std::set<int>> gone_;
    int id_ = 0;
};

// ---------------------------------------------------------------- the monkey

// Log lines only a running quiz writes; one of them while another screen runs is a timer
// or callback of the quiz that outlived it.
bool isQuizLine(const std::string& line) {
    for (const char* p : {"cuTime ", "fishTmp ", "cuNum ", "yomistr:", "clear10", "text:"})
        if (line.rfind(p, 0) == 0) return true;
    return false;
}
bool isMenuLine(const std::string& line) {
    for (const char* p : {"tugi :", "tugi2 :", "total:"})
        if (line.rfind(p, 0) == 0) return true;
    return false;
}

class Monkey {
public:
    explicit Monkey(const MonkeyCase& c) : case_(shifted(c)), rng_(case_.seed), gone_(std::make_shared<std::set<int>>()) {
        qa::QaOptions options;
        options.frameWidth = c.width;
        options.frameHeight = c.height;
        options.resourceDir = YK_RESOURCE_DIR;
        options.language = c.language;
        options.seed = case_.seed;
        session_ = std::make_unique<qa::QaSession>(options);
    }

    void play() {
        ASSERT_TRUE(session_->ok()) << session_->error();
        if (!case_.presets.empty()) {
            ASSERT_TRUE(session_->run(case_.presets)) << session_->error();
        }
        const nlohmann::json preset = session_->store();
        for (const auto& [key, value] : preset.items()) {
            if (value.is_number_integer() && value.get<int>() == 1 && key.find("_is_clear") != std::string::npos)
                cleared_.insert(key);
            if (case_.extremePresets && value.is_number_integer()) preset_[key] = value.get<int>();
        }
        ASSERT_TRUE(session_->run(case_.start)) << session_->error();
        check(case_.start);
        const unsigned long end = static_cast<unsigned long>(case_.gameMinutes * 60.0 * 60.0);
        while (session_->frame() < end && !::testing::Test::HasFatalFailure()) {
            const std::string what = oneCommand();
            check(what);
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "seed " << case_.seed << ", command " << commands_ << " (" << what << ") at frame "
                              << session_->frame() << "; last commands:\n" << recent() << keepEvidence();
                return;
            }
        }
        // A screen made by the last command comes in before the last look at the log.
        ASSERT_TRUE(send("frames 120")) << session_->error();
        check("the final steps");
        checkStore("end");
        resolveLines(true);
        if (!case_.extremePresets) report();
        if (std::getenv("YK_MONKEY_EVIDENCE")) keepEvidence();
    }

private:
    // YK_MONKEY_SEED_SHIFT=N plays every case with its seed + N: other runs of the same
    // shape, for hunting faults by hand.
    static MonkeyCase shifted(MonkeyCase c) {
        if (const char* shift = std::getenv("YK_MONKEY_SEED_SHIFT")) c.seed += static_cast<uint32_t>(std::atoi(shift));
        return c;
    }

    // ------------------------------------------------------------ commands

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float pickf(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    eng::Vec2 randomPoint() {
        const eng::Vec2 o = eng::Director::getInstance().getVisibleOrigin();
        const eng::Size v = eng::Director::getInstance().getVisibleSize();
        return {pickf(o.x, o.x + v.width), pickf(o.y, o.y + v.height)};
    }
    static std::string at(const eng::Vec2& p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

    // Shown menu items of the running scene (the fade's incoming one while fading).
    std::vector<eng::MenuItem*> visibleItems() const {
        std::vector<eng::MenuItem*> out;
        eng::Scene* scene = screenScene();
        if (scene) collectItems(scene, out);
        return out;
    }
    static void collectItems(eng::Node* node, std::vector<eng::MenuItem*>& out) {
        if (!node->isVisible()) return;
        if (auto* item = dynamic_cast<eng::MenuItem*>(node)) out.push_back(item);
        for (eng::Node* child : node->getChildren()) collectItems(child, out);
    }
    // Shown menu items inside a dialog, its full-screen blocker left out.
    static void collectDialogItems(eng::Node* node, bool inDialog, std::vector<eng::MenuItem*>& out) {
        if (!node->isVisible()) return;
        inDialog = inDialog || dynamic_cast<ModalLayer*>(node);
        auto* item = dynamic_cast<eng::MenuItem*>(node);
        if (inDialog && item && !item->getPictureName().empty()) out.push_back(item);
        for (eng::Node* child : node->getChildren()) collectDialogItems(child, inDialog, out);
    }
    static eng::Vec2 centreOf(const eng::Node* node) { return yktest::worldCentre(node); }

    // The next kana of the reading in play, or "" when none is due.
    std::string nextKana() const {
        DetailScene* quiz = quizOf(session_->runningScene());
        if (!quiz || quiz->getReading().empty() || !quiz->getReadingLabel()) return {};
        const auto& reading = quiz->getReading();
        const std::vector<std::string> shown = quiz::eachChar(quiz->getReadingLabel()->getString());
        if (shown.size() >= reading.size()) return {};
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != reading[i]) return {};
        return reading[shown.size()];
    }

    // In the drill menu: the button of the first drill without a full stamp, if shown.
    eng::MenuItem* nextDrillButton() const {
        eng::Scene* scene = session_->runningScene();
        if (!scene || dynamic_cast<eng::FadeTransition*>(scene)) return nullptr;
        MenuScene* menu = nullptr;
        for (eng::Node* child : scene->getChildren())
            if ((menu = dynamic_cast<MenuScene*>(child))) break;
        if (!menu || hasModal()) return nullptr;
        int next = 0;
        for (int d = 1; d <= kDrills && !next; ++d)
            if (session_->key(stampKey(menu->getGrade(), d)) < 3) next = d;
        if (!next) return nullptr;
        for (eng::MenuItem* item : visibleItems())
            if (item->getTag() == next) return item;
        return nullptr;
    }

    bool send(const std::string& script) {
        history_.push_back(script);
        if (history_.size() > 12) history_.erase(history_.begin());
        const bool done = session_->run(script);
        ++commands_;
        return done;
    }

    // One random command; answers what it did. Waits are short mostly, now and then long
    // enough for timers, the result, the feeding sequence and the cover to run out.
    std::string oneCommand() {
        modalBefore_ = hasModal();
        noteQuizBefore();
        const std::string kana = nextKana();
        if (!kana.empty() && chance(case_.kanaBias)) {
            ++stats_["kana"];
            // Fish still swimming in may not be shown yet: that is not a fault.
            send("tap-text " + kana);
            return "tap-text " + kana;
        }
        // On the grade screen the monkey mostly heads straight for its grade, so that the
        // store set up near a reward is the one played.
        const bool home = onScreen<MainScene>();
        if (case_.drillBias > 0 && chance(home ? 90 : case_.drillBias)) {
            // Towards the next reward: the drill to play, the result's close button, the grade.
            if (eng::MenuItem* drill = nextDrillButton()) {
                ++stats_["next drill"];
                const std::string script = "tap " + at(centreOf(drill));
                if (!send(script)) ADD_FAILURE() << "the driver refused: " << session_->error();
                return script;
            }
            const std::string grade = eng::format("tap-picture menu%d.png", case_.goalGrade);
            for (const std::string& script : {std::string("tap-picture btn_close2.png"), grade})
                if (send(script)) return script; // not shown: the monkey looks elsewhere
        }
        // An open dialog gets an answer half the time: Yes, No or close.
        if (modalBefore_ && chance(50)) {
            std::vector<eng::MenuItem*> answers;
            if (eng::Scene* scene = session_->runningScene()) collectDialogItems(scene, false, answers);
            if (!answers.empty()) {
                ++stats_["dialog answers"];
                const std::string script =
                    "tap " + at(centreOf(answers[static_cast<size_t>(pick(0, static_cast<int>(answers.size()) - 1))]));
                if (!send(script)) ADD_FAILURE() << "the driver refused: " << session_->error();
                return script;
            }
        }
        const int roll = pick(1, 100);
        std::string script;
        if (roll <= 22) {
            script = "tap " + at(randomPoint());
        } else if (roll <= 50) {
            auto items = visibleItems();
            if (items.empty()) {
                script = "tap " + at(randomPoint());
            } else {
                eng::MenuItem* item = items[static_cast<size_t>(pick(0, static_cast<int>(items.size()) - 1))];
                script = "tap " + at(centreOf(item));
                // Half the time a second tap follows within a few steps: into the fade it starts.
                if (chance(50)) script += "\nframes " + std::to_string(pick(0, 20)) + "\ntap " + at(centreOf(item));
                ++stats_["button"];
            }
        } else if (roll <= 57) {
            const eng::Vec2 p = randomPoint();
            script = "tap " + at(p) + "\nframes " + std::to_string(pick(0, 3)) + "\ntap " + at(p);
        } else if (roll <= 64) {
            script = "down " + at(randomPoint());
            for (int i = pick(1, 6); i > 0; --i) script += "\nframes " + std::to_string(pick(0, 4)) + "\nmove " + at(randomPoint());
            script += "\nframes " + std::to_string(pick(0, 4)) + "\nup " + at(randomPoint()) + "\nframes 1";
        } else if (roll <= 68) {
            // Touches while in the background go to a stopped game.
            script = "background\nframes " + std::to_string(pick(0, 30));
            if (chance(50)) script += "\ntap " + at(randomPoint());
            script += "\nforeground";
            ++stats_["background"];
        } else if (roll <= 70) {
            // A touch left open across a wait, then ended elsewhere.
            script = "down " + at(randomPoint()) + "\nframes " + std::to_string(pick(10, 120)) + "\nup " + at(randomPoint());
        } else if (roll <= 73) {
            // Touches a real screen rarely sends: outside the visible area, a second down
            // before the up, an up or a move with no touch begun.
            const eng::Vec2 far(pickf(-400.f, 720.f), pickf(-400.f, 880.f));
            switch (pick(0, 2)) {
            case 0: script = "tap " + at(far); break;
            case 1: script = "down " + at(randomPoint()) + "\ndown " + at(randomPoint()) + "\nframes 1\nup " + at(far) + "\nframes 1"; break;
            default: script = "up " + at(randomPoint()) + "\nmove " + at(far) + "\nframes 1"; break;
            }
            ++stats_["odd touches"];
        } else if (roll <= 92) {
            script = "frames " + std::to_string(pick(1, 90));
        } else {
            script = "frames " + std::to_string(pick(120, 900));
        }
        if (!send(script)) ADD_FAILURE() << "the driver refused: " << session_->error();
        return script;
    }

    // ------------------------------------------------------------ scene helpers

    // The scene whose screen is shown or coming in.
    eng::Scene* screenScene() const {
        eng::Scene* running = session_->runningScene();
        if (auto* fade = dynamic_cast<eng::FadeTransition*>(running)) return fade->getInScene();
        return running;
    }
    template <class T>
    bool onScreen() const {
        eng::Scene* scene = session_->runningScene();
        if (!scene || dynamic_cast<eng::FadeTransition*>(scene)) return false;
        for (eng::Node* child : scene->getChildren())
            if (dynamic_cast<T*>(child)) return true;
        return false;
    }
    static DetailScene* quizOf(eng::Scene* scene) {
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* q = dynamic_cast<DetailScene*>(child)) return q;
        return nullptr;
    }
    static bool isScreen(const eng::Node* n) {
        return dynamic_cast<const Cover*>(n) || dynamic_cast<const MainScene*>(n) ||
               dynamic_cast<const MenuScene*>(n) || dynamic_cast<const DetailScene*>(n);
    }
    static bool findModal(const eng::Node* n) {
        if (dynamic_cast<const ModalLayer*>(n)) return true;
        for (const eng::Node* c : n->getChildren())
            if (findModal(c)) return true;
        return false;
    }
    bool hasModal() const {
        eng::Scene* s = session_->runningScene();
        return s && !dynamic_cast<eng::FadeTransition*>(s) && findModal(s);
    }
    static size_t countNodes(const eng::Node* n) {
        size_t k = 1;
        for (const eng::Node* c : n->getChildren()) k += countNodes(c);
        return k;
    }
    static size_t countActions(const eng::Node* n) {
        size_t k = n->getNumberOfRunningActions();
        for (const eng::Node* c : n->getChildren()) k += countActions(c);
        return k;
    }

    // The quiz's drill and its stamp before a command, for telling a retry of a full drill.
    void noteQuizBefore() {
        quizDrillBefore_ = {0, 0};
        stampBefore_ = 0;
        if (quizOf(session_->runningScene())) {
            quizDrillBefore_ = {session_->key("selectedGrade"), session_->key("selectedDrill")};
            stampBefore_ = session_->key(stampKey(quizDrillBefore_.first, quizDrillBefore_.second));
        }
    }

    // ------------------------------------------------------------ invariants

    void check(const std::string& what) {
        eng::Scene* running = session_->runningScene();
        ASSERT_NE(running, nullptr) << "no running scene after " << what;
        auto* fade = dynamic_cast<eng::FadeTransition*>(running);
        eng::Scene* screen = fade ? fade->getInScene() : running;
        ASSERT_NE(screen, nullptr);

        // One screen in the running scene, never two stacked.
        int screens = 0;
        for (eng::Node* c : screen->getChildren()) screens += isScreen(c) ? 1 : 0;
        EXPECT_EQ(screens, 1) << "screens in the running scene";

        const size_t nodes = countNodes(running) + (fade ? countNodes(screen) : 0);
        maxNodes_ = std::max(maxNodes_, nodes);
        EXPECT_LT(nodes, kNodeCap) << "the node tree keeps growing";

        // Every running action belongs to a node on screen: none kept by a left screen. A
        // screen made but not yet presented (its change waits for the next step) holds
        // actions of its own for a moment, so only an excess that outlasts a few steps counts.
        if (!fade) {
            const size_t managed = eng::Director::getInstance().getActionManager()->getNumberOfRunningActions();
            const size_t shown = countActions(running);
            EXPECT_GE(managed, shown) << "actions of the running scene the manager does not know";
            if (managed == shown) {
                excessSince_ = 0;
            } else if (excessSince_ == 0) {
                excessSince_ = session_->frame() + 1;
            } else {
                EXPECT_LE(session_->frame(), excessSince_ + kSceneGoneWithin)
                    << managed - shown << " actions outside the running scene since frame " << excessSince_ - 1;
            }
        }

        watchScenes(fade ? nullptr : running);
        checkCleared();
        if (commands_ % kStoreCheckEvery == 0 || sceneChanged_) checkStore(what);
        resolveLines(false);
        noteCoverage();
    }

    // Marks each new screen scene with a probe; the old one must be freed soon after.
    void watchScenes(eng::Scene* running) {
        sceneChanged_ = false;
        // A scene without a probe is new (its address may be the freed old one's).
        if (running && !running->getChildByTag(kProbeTag)) {
            sceneChanged_ = true;
            if (probeId_ > 0) leaving_.push_back({probeId_, session_->frame()});
            ScreenProbe* probe = ScreenProbe::create(gone_, ++probeId_);
            probe->setVisible(false);
            running->addChild(probe, 1 << 20, kProbeTag);
            ++stats_["scene changes"];
        }
        for (auto it = leaving_.begin(); it != leaving_.end();) {
            if (gone_->count(it->first)) {
                it = leaving_.erase(it);
            } else {
                EXPECT_LE(session_->frame(), it->second + kSceneGoneWithin)
                    << "screen " << it->first << " left at frame " << it->second << " is still alive";
                ++it;
            }
        }
    }

    // Cleared questions stay cleared, but for a retry of a full drill or a confirmed reset.
    void checkCleared() {
        if (quizOf(session_->runningScene())) {
            const int g = session_->key("selectedGrade"), d = session_->key("selectedDrill");
            for (int q = 1; q <= kQuestions; ++q)
                if (session_->key(clearKey(g, d, q)) == 1 && cleared_.insert(clearKey(g, d, q)).second)
                    ++stats_["questions cleared"];
        }
        std::vector<std::string> lost;
        for (const std::string& k : cleared_)
            if (session_->key(k) != 1) lost.push_back(k);
        if (lost.empty()) return;

        std::set<int> resetGrades;
        for (const std::string& k : lost) {
            int g = 0, d = 0, q = 0;
            ASSERT_EQ(std::sscanf(k.c_str(), "question%d_%d_%d_is_clear", &g, &d, &q), 3) << k;
            const bool retry = stampBefore_ == 3 && quizDrillBefore_ == std::make_pair(g, d) && drillErased(g, d);
            const bool reset = modalBefore_ && gradeErased(g);
            EXPECT_TRUE(retry || reset) << k << " was cleared and is now " << session_->key(k)
                                        << " without a retry of a full drill or a confirmed deletion";
            if (reset) resetGrades.insert(g);
            if (retry && !reset && q == 1) ++stats_["retries of full drills"];
        }
        if (!resetGrades.empty()) stats_["grades erased"] += static_cast<int>(resetGrades.size());
        for (const std::string& k : lost) cleared_.erase(k);
    }
    bool drillErased(int g, int d) const {
        if (session_->key(stampKey(g, d)) != 0) return false;
        for (int q = 1; q <= kQuestions; ++q)
            if (session_->key(clearKey(g, d, q)) != 0) return false;
        return true;
    }
    bool gradeErased(int g) const {
        for (const char* f : {"oldtotal%d", "oldTotalScore%d", "catstatus%d", "grade%d_isclear"})
            if (session_->key(fmt(f, g)) != 0) return false;
        for (int d = 1; d <= kDrills; ++d)
            if (!drillErased(g, d)) return false;
        return true;
    }

    // Every key of the store within the values the game writes.
    void checkStore(const std::string& what) {
        const nlohmann::json store = session_->store();
        for (const auto& item : store.items()) {
            // Plain names rather than a structured binding: C++17 lambdas cannot capture those.
            const std::string& key = item.key();
            const nlohmann::json& value = item.value();
            int a = 0, b = 0, c = 0;
            char tail = 0;
            // The one text key: a child's name (the parents' door can be held open by a long touch).
            if (std::sscanf(key.c_str(), "child%d_nam%c", &a, &tail) == 2) {
                EXPECT_TRUE(value.is_string() && a >= 1 && a <= 4) << key << " holds " << value.dump();
                continue;
            }
            ASSERT_TRUE(value.is_number_integer()) << key << " holds " << value.dump();
            const int v = value.get<int>();
            // A damaged value the game has not written over is the store's, not the game's.
            if (auto kept = preset_.find(key); kept != preset_.end() && kept->second == v) continue;
            char part[16] = {};
            auto within = [&](int lo, int hi) {
                EXPECT_TRUE(v >= lo && v <= hi) << key << " = " << v << " after " << what;
            };
            if (key == "selectedGrade") within(1, kGrades);
            else if (key == "selectedDrill") within(0, kDrills);
            else if (key == "whereFrom") within(0, 3);
            else if (key == "not568") within(0, 2);
            else if (key == "back" || key == "guide") within(0, 1);
            else if (std::sscanf(key.c_str(), "question%d_%d_%d_is_clea%c", &a, &b, &c, &tail) == 4) within(0, 1);
            else if (std::sscanf(key.c_str(), "question%d-%d", &a, &b) == 2) within(0, 3);
            else if (std::sscanf(key.c_str(), "grade%d_isclea%c", &a, &tail) == 2) within(0, 1);
            else if (std::sscanf(key.c_str(), "catstatus%d", &a) == 1) within(0, 11);
            else if (std::sscanf(key.c_str(), "oldTotalScore%d", &a) == 1) within(0, 90);
            else if (std::sscanf(key.c_str(), "oldtotal%d", &a) == 1) within(0, 9);
            else if (std::sscanf(key.c_str(), "%disselecte%c", &a, &tail) == 2) within(0, 1);
            else if (std::sscanf(key.c_str(), "answeredOnDay%d", &a) == 1) within(1, 1000000);
            else if (key == "childCount" || key == "childActive") within(0, 4);
            else if (key == "childNextId") within(0, 1 << 30);
            else if (std::sscanf(key.c_str(), "child%d_i%c", &a, &tail) == 2) within(0, 1 << 30);
            else if (std::sscanf(key.c_str(), "child%d_colou%c", &a, &tail) == 2) within(0, 3);
            else if (key == "reviewPlay" || key == "gentleMode") within(0, 1);
            else if (std::sscanf(key.c_str(), "removingChild%d", &a) == 1) within(0, 1);
            else if (std::sscanf(key.c_str(), "review%d_%d_%d_%15s", &a, &b, &c, part) == 4) {
                const std::string p = part;
                if (p == "box") within(0, 6);
                else if (p == "misses") within(0, 1 << 30);
                else if (p == "lastmiss" || p == "boxday") within(0, 2932896);   // up to 9999-12-31
                else ADD_FAILURE() << "a key outside the catalogue: " << key;
            }
            else ADD_FAILURE() << "a key outside the catalogue: " << key;
            if (key.rfind("question", 0) == 0 && key.find("_is_clear") != std::string::npos && v == 1 &&
                cleared_.insert(key).second)
                ++stats_["questions cleared"];
        }
    }

    // Quiz lines after the quiz has given way to another screen (and menu lines likewise),
    // unless the next screen is of the same kind coming in through a fade.
    void resolveLines(bool atEnd) {
        const auto& events = session_->events();
        for (; nextEvent_ < events.size(); ++nextEvent_) {
            const qa::Event& e = events[nextEvent_];
            if (e.type == "scene") {
                for (const auto& [kind, line] : pendingLines_)
                    EXPECT_EQ(kind, e.name) << "\"" << line << "\" logged while " << currentName_ << " ran";
                pendingLines_.clear();
                currentName_ = e.name;
                if (e.name == "MenuScene") ++stats_["menu visits"];
                if (e.name == "DetailScene") ++stats_["quiz visits"];
                continue;
            }
            if (e.type == "log" && e.name == "clear10") ++stats_["results"];
            if (e.type != "log") continue;
            const char* kind = isQuizLine(e.name) ? "DetailScene" : isMenuLine(e.name) ? "MenuScene" : nullptr;
            if (kind && currentName_ != kind) pendingLines_.push_back({kind, e.name});
        }
        if (atEnd) {
            for (const auto& [kind, line] : pendingLines_)
                ADD_FAILURE() << "\"" << line << "\" logged while " << currentName_ << " ran";
            pendingLines_.clear();
        }
    }

    void noteCoverage() {
        if (eng::Scene* scene = session_->runningScene()) {
            for (eng::Node* child : scene->getChildren())
                if (auto* menu = dynamic_cast<MenuScene*>(child)) {
                    if (menu->isFeeding() && !feeding_) ++stats_["feeding sequences"];
                    feeding_ = menu->isFeeding();
                }
        }
        for (int g = 1; g <= kGrades; ++g) {
            const int status = session_->key(fmt("catstatus%d", g));
            if (catStatus_[g] >= 0 && status > catStatus_[g]) ++stats_[eng::format("cat status of grade %d to %d", g, status)];
            catStatus_[g] = status;
            const int complete = session_->key(fmt("grade%d_isclear", g));
            if (gradeClear_[g] >= 0 && complete > gradeClear_[g]) ++stats_[eng::format("grade %d completed", g)];
            gradeClear_[g] = complete;
        }
        if (modalBefore_ || hasModal()) stats_["commands with a dialog"] += hasModal() ? 1 : 0;
    }

    void report() const {
        std::cout << "[monkey " << case_.name << "] seed " << case_.seed << ": " << commands_ << " commands, "
                  << session_->frame() << " frames, at most " << maxNodes_ << " nodes";
        for (const auto& [name, n] : stats_) std::cout << ", " << name << " " << n;
        std::cout << "\n";
    }

    // The tree and the event log of a failed run, for a look at what went wrong.
    std::string keepEvidence() const {
        const std::string base = std::string(YK_BINARY_DIR) + "/monkey-" + case_.name;
        std::ofstream(base + "-tree.json") << session_->tree().dump(1) << "\n";
        std::ofstream events(base + "-events.jsonl");
        for (const qa::Event& e : session_->events()) events << e.toJson().dump() << "\n";
        return "tree and events in " + base + "-*\n";
    }

    std::string recent() const {
        std::string s;
        for (const auto& h : history_) s += "  " + h + "\n";
        return s;
    }

    MonkeyCase case_;
    std::mt19937 rng_;
    std::unique_ptr<qa::QaSession> session_;
    std::shared_ptr<std::set<int>> gone_;
    std::set<std::string> cleared_;
    std::map<std::string, int> preset_; // extreme presets as they were before the play
    std::vector<std::string> history_;
    std::map<std::string, int> stats_;
    std::vector<std::pair<int, unsigned long>> leaving_; // probe id, frame of the change
    std::vector<std::pair<std::string, std::string>> pendingLines_;
    std::string currentName_ = "Cover";
    size_t nextEvent_ = 0;
    int probeId_ = 0;
    int commands_ = 0;
    bool sceneChanged_ = false;
    bool modalBefore_ = false;
    std::pair<int, int> quizDrillBefore_{0, 0};
    int stampBefore_ = 0;
    size_t maxNodes_ = 0;
    bool feeding_ = false;
    unsigned long excessSince_ = 0; // 1 + frame of the first check with stray actions, or 0
    int catStatus_[kGrades + 1] = {-1, -1, -1, -1, -1, -1, -1};
    int gradeClear_[kGrades + 1] = {-1, -1, -1, -1, -1, -1, -1};
};

class MonkeyRun : public ::testing::TestWithParam<MonkeyCase> {};

TEST_P(MonkeyRun, TheGameGoesOnWholeWhateverIsTapped) { Monkey(GetParam()).play(); }

INSTANTIATE_TEST_SUITE_P(
    Seeds, MonkeyRun,
    ::testing::Values(MonkeyCase{"freshStore", 11, 640, 960, "ja", "", 8.0, 60, 1, 5},
                      MonkeyCase{"feedingAtEightPoints", 23, 1080, 2340, "ja", presetFeeding(), 7.0, 85, 1, 45},
                      MonkeyCase{"gradeAlmostComplete", 37, 640, 960, "en", presetAlmostComplete(), 7.0, 85, 2, 45},
                      MonkeyCase{"tablet", 5, 1536, 2048, "zh", "", 6.0, 50, 3, 0},
                      MonkeyCase{"wideFastPlayer", 91, 1080, 1920, "ja", presetFeeding(), 7.0, 95, 1, 25},
                      MonkeyCase{"narrowWanderer", 64, 1080, 2340, "en", presetAlmostComplete(), 5.0, 30, 2, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a damaged store

// 1,000 short plays, each on a store with values outside their keys' ranges, started on each
// screen that reads them, on each screen size; in batches, so ctest runs them side by side.
constexpr int kExtremeBatches = 10, kExtremeRunsPerBatch = 100;

class MonkeyOnExtremeValues : public ::testing::TestWithParam<int> {};

TEST_P(MonkeyOnExtremeValues, TheGameGoesOnWholeWhateverTheStoreHolds) {
    const struct {
        int width, height;
    } screens[] = {{640, 960}, {1080, 1920}, {768, 1024}, {1080, 2340}};
    const char* starts[] = {"launch", "start main", "start menu", "start quiz"};
    const char* languages[] = {"ja", "en"};
    for (int i = 0; i < kExtremeRunsPerBatch && !::testing::Test::HasFailure(); ++i) {
        const int run = GetParam() * kExtremeRunsPerBatch + i;
        const uint32_t seed = 7000u + static_cast<uint32_t>(run);
        const auto& screen = screens[run % 4];
        MonkeyCase c{"extremeValues", seed, screen.width, screen.height, languages[(run / 4) % 2], presetExtreme(seed),
                     0.1, 60, 1 + run % kGrades, 30};
        c.start = starts[(run / 8) % 4];
        c.extremePresets = true;
        SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed) + ", " + c.start);
        Monkey(c).play();
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, MonkeyOnExtremeValues, ::testing::Range(0, kExtremeBatches));

} // namespace
} // namespace yomineko::test
