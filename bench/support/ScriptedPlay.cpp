/*
 * Plays a fixed session of the game, from the title through one drill and back to the home screen,
 * and times each director step on the way. run drives the script and hands the drill to playQuiz;
 * both wait with steps and stepsUntil and touch with tapItem, and all of these advance the game
 * through update. update files each sample under the scene that was current when the step began.
 * figures and table then summarise those samples, so they are of use only after run.
 */
#include "bench/support/ScriptedPlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/FadeTransition.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItem.h"
#include "game/quiz/DetailScene.h"
#include "hosts/common/SceneStarter.h"
#include "hosts/common/ShownItems.h"
#include "hosts/headless/QaSession.h"

namespace yomineko::bench {
namespace {

constexpr int kStepsPerSecond = 60;
constexpr int kTouchId = 0;
// Grade 1 with every drill at three stamps, six fish on the plate and the cat one plate short
// of its last item: coming back to the drill menu fills the plate, the cat eats, the item
// window opens and then the grade-complete window.
constexpr const char* kPresets = R"(
set selectedGrade 1
set catstatus1 9
set oldtotal1 6
set oldTotalScore1 87
set back 1
)";
constexpr int kDrills = 30;
constexpr const char* kEyeSound = "eyes_movement.mp3";
// Waits are counted in steps, not in wall time: 300 x 60 = 18,000 steps at most, however fast they
// run.
constexpr int kEyeWaitLimit = 300 * kStepsPerSecond;
constexpr const char* kGradeButton = "menu1.png";
constexpr const char* kDrillStamp = "stamp3.png";
constexpr const char* kCloseResult = "btn_close2.png";
constexpr const char* kBackButton = "btn_back.png";
constexpr int kFishInPlace = 100;       // frames of a question until every fish swims
constexpr int kQuestionLimit = 30 * kStepsPerSecond;
constexpr const char* kResultSound = "achieve-score_announcement.mp3";
// The script taps one wrong kana in question 2 and nothing at all in question 3; the others are
// answered in full.
constexpr int kMissedQuestion = 2, kTimedOutQuestion = 3;

// Looks only at the direct children of the running scene, and gives null when there is no scene or
// no quiz among them.
DetailScene* runningQuiz() {
    eng::Scene* scene = eng::Director::getInstance().getRunningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* quiz = dynamic_cast<DetailScene*>(child)) return quiz;
    return nullptr;
}

// Nearest rank, without interpolation: the rank is share x count rounded up, held between 1 and
// the count. With 250 samples, 0.99 gives 247.5, so the 248th smallest; with four, 0.5 gives the
// second, the lower of the middle two. The vector comes by value and unsorted, so sorting leaves
// the caller's order alone.
double percentile(std::vector<double> sorted, double share) {
    if (sorted.empty()) return 0;
    std::sort(sorted.begin(), sorted.end());
    size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

template <class Sample>
ScriptedPlay::Figures figuresOf(const std::vector<Sample>& samples) {
    ScriptedPlay::Figures f;
    f.steps = samples.size();
    if (samples.empty()) return f;
    std::vector<double> times;
    for (const Sample& s : samples) {
        times.push_back(s.micros);
        // Tracked apart from max, so the longest step alone may come from another frame than the
        // longest step with its touches.
        f.maxStep = std::max(f.maxStep, s.stepMicros);
        // On a tie the later frame wins.
        if (s.micros >= f.max) {
            f.max = s.micros;
            f.maxAt = s.frame;
        }
    }
    f.p99 = percentile(times, 0.99);
    f.median = percentile(times, 0.5);
    return f;
}

} // namespace

ScriptedPlay::ScriptedPlay(qa::QaSession& session, std::function<void()> afterStep)
    : session_(session), afterStep_(std::move(afterStep)) {}

std::string ScriptedPlay::currentScene() const {
    eng::Scene* scene = eng::Director::getInstance().getRunningScene();
    // During a fade the incoming scene is reported, so the fade's steps count towards the scene
    // being opened.
    if (auto* fade = dynamic_cast<eng::FadeTransition*>(scene)) scene = fade->getInScene();
    std::string name = host::sceneName(scene);
    return name == "Cover" ? "Cover (title)" : name;
}

// Runs one frame and records two times for it: one from before the touches, one for the director's
// step alone. The afterStep_ callback runs after the clock is read, so its cost is in neither.
void ScriptedPlay::update(const std::function<void()>& touches) {
    // Read before the step, since the step may change scenes; its cost then belongs to the scene
    // it started in.
    const std::string scene = currentScene();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    if (touches) touches();
    const auto stepStart = Clock::now();
    eng::Director::getInstance().step();
    const auto end = Clock::now();
    // Must come before the line below, whose indexing creates the entry; order_ keeps the scenes
    // in the order first met.
    if (!times_.count(scene)) order_.push_back(scene);
    times_[scene].push_back(Sample{std::chrono::duration<double, std::micro>(end - start).count(),
                                   std::chrono::duration<double, std::micro>(end - stepStart).count(),
                                   eng::Director::getInstance().getTotalFrames()});
    if (afterStep_) afterStep_();
}

void ScriptedPlay::steps(int n) {
    for (int i = 0; i < n; ++i) update();
}

// Takes an index into the event list, so that a sound played before that point does not count.
bool ScriptedPlay::soundSince(const std::string& name, size_t firstEvent) const {
    const auto& events = session_.events();
    for (size_t i = firstEvent; i < events.size(); ++i)
        if (events[i].type == "sound" && events[i].name == name) return true;
    return false;
}

// Tests before each step and once more after the last, so a condition that already holds costs no
// step and one met by the final step still counts.
bool ScriptedPlay::stepsUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        update();
    }
    return done();
}

// Taps the centre of the item, found by its text or its picture. Finding it is not timed, but the
// touch itself is, as it runs inside update. A successful tap advances the game by one frame; when
// no such item is shown it returns false without a step.
bool ScriptedPlay::tapItem(const std::string& wanted, bool byText) {
    eng::MenuItem* found = host::topmostShownItem(byText ? host::ItemBy::Text : host::ItemBy::Picture, wanted);
    if (!found) return false;
    const eng::Size& size = found->getContentSize();
    const eng::Vec2 at = found->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
    update([at] {
        eng::TouchDispatcher* touches = eng::Director::getInstance().getTouchDispatcher();
        // Both halves of the tap fall before the same director step.
        touches->touchBegan(kTouchId, at);
        touches->touchEnded(kTouchId, at);
    });
    return true;
}

bool ScriptedPlay::run(std::string& error) {
    std::string presets = kPresets;
    for (int d = 1; d <= kDrills; ++d) presets += "set question1-" + std::to_string(d) + " 3\n";
    // The presets have to be in place before the launch; if they fail, the launch is not tried.
    if (!session_.run(presets) || !session_.launch()) {
        error = "cannot start the game: " + session_.error();
        return false;
    }
    auto fail = [&error](const std::string& why) {
        error = why;
        return false;
    };

    // Title, then home with its cover overlay; then until the cat's eyes have moved once.
    const size_t eventsBefore = session_.events().size();
    // The count was taken before the first step, so eye movements during the opening ten seconds
    // satisfy the wait as well.
    auto eyesMoved = [&] { return soundSince(kEyeSound, eventsBefore); };
    steps(10 * kStepsPerSecond);
    if (!stepsUntil(eyesMoved, kEyeWaitLimit)) return fail("the cat's eyes never moved on the home screen");
    steps(3 * kStepsPerSecond);

    // The drill menu: the plate fills, the cat eats, the item window, the grade-complete window.
    if (!tapItem(kGradeButton, false)) return fail("no grade button on the home screen");
    steps(14 * kStepsPerSecond);
    const eng::Size win = eng::Director::getInstance().getWinSize();
    const eng::Vec2 centre(win.width / 2, win.height / 2);
    // Touches the middle of the window directly, whatever is shown there, instead of looking for
    // an item.
    update([centre] {
        eng::TouchDispatcher* touches = eng::Director::getInstance().getTouchDispatcher();
        touches->touchBegan(kTouchId, centre);
        touches->touchEnded(kTouchId, centre);
    });
    steps(1 * kStepsPerSecond);
    // The preset was 9, so 10 shows that the plate was filled and eaten; otherwise the timings
    // would cover another play than the one intended.
    if (session_.key("catstatus1") != 10) return fail("the cat did not eat its last plate");

    if (!tapItem(kDrillStamp, false)) return fail("no drill stamp on the drill menu");
    if (!playQuiz(error)) return false;

    if (!tapItem(kCloseResult, false)) return fail("no close button on the result");
    steps(3 * kStepsPerSecond);
    if (!tapItem(kBackButton, false)) return fail("no back button on the drill menu");
    steps(3 * kStepsPerSecond);
    // currentScene looks through a fade, so this also holds while the home screen is still fading
    // in.
    if (currentScene() != "MainScene") return fail("the play did not end on the home screen");
    return true;
}

bool ScriptedPlay::playQuiz(std::string& error) {
    auto fail = [&error](const std::string& why) {
        error = why;
        return false;
    };
    if (!stepsUntil([] { return runningQuiz() != nullptr && runningQuiz()->getFrameCount() > 0; },
                    2 * kStepsPerSecond))
        return fail("the drill did not start");
    const size_t eventsAtStart = session_.events().size();
    for (int q = 1; q <= 10; ++q) {
        // Fetched anew for each question, and null if the quiz has gone; the number check catches
        // a question skipped or not yet begun.
        DetailScene* quiz = runningQuiz();
        if (!quiz || quiz->getQuestionNo() != q) return fail("question " + std::to_string(q) + " did not come");
        if (!stepsUntil([quiz] { return quiz->getFrameCount() >= kFishInPlace; }, kQuestionLimit))
            return fail("the fish of question " + std::to_string(q) + " never came");
        // Held as a copy, because each tap below runs a step of the game while the loop is still
        // going through the reading.
        const std::vector<std::string> reading = quiz->getReading();
        if (q == kMissedQuestion) {
            const auto& choices = quiz->getChoices();
            auto wrong = std::find_if(choices.begin(), choices.end(), [&](const std::string& c) {
                return std::find(reading.begin(), reading.end(), c) == reading.end();
            });
            if (wrong == choices.end() || !tapItem(*wrong, true))
                return fail("no wrong kana to tap in question " + std::to_string(q));
        } else if (q != kTimedOutQuestion) {
            // One tap and so one frame per kana, in reading order; a kana that occurs twice is
            // tapped twice.
            for (const std::string& kana : reading)
                if (!tapItem(kana, true)) return fail("no fish with " + kana + " in question " + std::to_string(q));
        }
        const bool last = q == 10;
        // No further question follows the tenth, so its end is told by the result sound. The
        // others end when the number changes, which for question 3 happens without a tap, within
        // 30 x 60 = 1,800 steps.
        if (!stepsUntil([&] { return last ? soundSince(kResultSound, eventsAtStart) : quiz->getQuestionNo() != q; },
                        kQuestionLimit))
            return fail("question " + std::to_string(q) + " never ended");
    }
    // Lets the result come up; run taps its close button next.
    steps(4 * kStepsPerSecond);
    return true;
}

std::vector<std::pair<std::string, ScriptedPlay::Figures>> ScriptedPlay::figures() const {
    std::vector<std::pair<std::string, Figures>> out;
    std::vector<Sample> all;
    for (const std::string& scene : order_) {
        const auto& times = times_.at(scene);
        out.emplace_back(scene, figuresOf(times));
        all.insert(all.end(), times.begin(), times.end());
    }
    // Worked out from the pooled samples, as percentiles of single scenes cannot be combined. This
    // row is present even when nothing was timed.
    out.emplace_back("all", figuresOf(all));
    return out;
}

std::string ScriptedPlay::table() const {
    std::string out = "scene                  steps     max(us)   p99(us)  median(us)   max at step   max step alone(us)\n";
    char line[160];
    for (const auto& [scene, f] : figures()) {
        // A scene name over 20 characters pushes its columns right instead of being cut.
        std::snprintf(line, sizeof line, "%-20s %7zu %11.1f %9.2f %11.2f %13lu %20.1f\n", scene.c_str(), f.steps,
                      f.max, f.p99, f.median, f.maxAt, f.maxStep);
        out += line;
    }
    return out;
}

} // namespace yomineko::bench
