#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace yomineko::qa {
class QaSession;
}

namespace yomineko::bench {

// The whole game played through once, as a child would: the title, the home screen until
// the cat's eyes move, the drill menu feeding the cat up to a full grade (item window and
// grade-complete window), a drill with right answers, a miss and a time-out up to its result,
// back to the drill menu and home. Every update (a director step, with the touches delivered
// before it) is timed on its own and filed under the scene that was running (the incoming
// one during a fade). Drawing is not part of the times: the hook runs after each timed update.
class ScriptedPlay {
public:
    // Percentiles of the updates of one scene, in microseconds.
    struct Figures {
        size_t steps = 0;
        double max = 0, p99 = 0, median = 0;
        unsigned long maxAt = 0; // the director's step count after the slowest update
        double maxStep = 0;      // the slowest Director::step alone, touches left out
    };

    // The session must be fresh (not launched); afterStep (may be empty) runs after every
    // update, untimed, e.g. to draw the frame.
    ScriptedPlay(qa::QaSession& session, std::function<void()> afterStep);
    ScriptedPlay(const ScriptedPlay&) = delete;
    ScriptedPlay& operator=(const ScriptedPlay&) = delete;

    // Plays through; false with the reason when the game did not go where the play expects.
    bool run(std::string& error);

    // Scenes in the order they first ran, with their figures; "all" for every update.
    std::vector<std::pair<std::string, Figures>> figures() const;
    // One line per scene: name, steps, max, p99, median, the step of the max, the max step alone.
    std::string table() const;

private:
    void update(const std::function<void()>& touches = {});
    void steps(int n);
    bool tapItem(const std::string& text, bool byText);
    bool stepsUntil(const std::function<bool()>& done, int limit);
    std::string currentScene() const;
    bool soundSince(const std::string& name, size_t firstEvent) const;
    bool playQuiz(std::string& error);

    qa::QaSession& session_;
    std::function<void()> afterStep_;
    std::vector<std::string> order_;
    struct Sample {
        double micros;     // touches and step
        double stepMicros; // the step alone
        unsigned long frame;
    };
    std::map<std::string, std::vector<Sample>> times_;
};

} // namespace yomineko::bench
