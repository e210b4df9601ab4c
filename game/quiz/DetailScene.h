#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "game/common/Curriculum.h"
#include "game/review/ReviewBook.h"

namespace eng {
class AssetList;
class ColorLayer;
class Label;
class Menu;
class MenuItem;
class ParticleSystem;
class Scene;
class Sprite;
class SpriteFrameCache;
} // namespace eng

namespace yomineko {

// The quiz: one drill of the selected grade, from its first uncleared question to the
// result screen. Reads "selectedGrade"/"selectedDrill" at creation; writes the question
// flags, the drill's stamp and "back". Timing counts per-frame callbacks (60 a second).
// With "reviewPlay" = 1 (consumed) it plays the grade's due words instead and ends on a
// result without stamp or points; with "gentleMode" = 1 the bells rest and nothing times out.
class DetailScene : public eng::Layer {
public:
    // A new scene holding one quiz layer, or null when the layer fails to initialise.
    static eng::Scene* createScene();
    static DetailScene* create();

    // Per-frame callback: fish arrival, bells, decoration. dt is ignored.
    void update(float dt) override;
    // Fish, clouds and birds, the eating sheet, the miss, and the result of every stamp.
    void listAssets(eng::AssetList& assets) const override;

    // --- screen (built once) ---
    void makeInterface();
    // Adds one cloud starting x points from the left; it drifts off in 100 s.
    void addCloud(int x);
    // Adds one bird that crosses the sky in 40 s; x is the far end of its flight.
    void addBird(int x);
    // One-shot: removes the guide balloon, when it is still there.
    void guideDelete(float dt);
    // Result screen's full-screen touch catcher: only logs.
    void touchBackGround(eng::MenuItem* sender);
    // Logs the tag and removes the child with it (with clean-up), when there is one.
    void clearObject(int tag);

    // --- play ---
    // Tap on a fish (either of its two items); the sender's tag is the fish's.
    void answer(eng::MenuItem* sender);
    // Makes fish number fishCount and sends it swimming to its rest spot.
    void fishReady();
    // One-shot: the next uncleared question, or the result when none is left.
    void goNext(float dt);
    // One-shot after a miss: the reading label shows the whole reading again.
    void deleteData(float dt);
    // One-shot after a clear: the cat eats.
    void catAnimation(float dt);

    // --- result ---
    // One-shot: stamp, score and the close / one-more buttons.
    void goal(float dt);
    // Score digits and word growing in one after the other; score = cleared questions 0-10.
    void scoreAnimation(int score);
    // One-more button: plays the drill again in this scene.
    void retry(eng::MenuItem* sender);
    // Back and close buttons: saves "back" = 1 and fades to the drill menu.
    void closeDetail(eng::MenuItem* sender);

    // --- questions ---
    // First question from start (1-10) whose cleared flag is 0, or 11; counts the cleared
    // ones passed over in clearedCount.
    int nextQuestion(int start);
    // Reads the record of questionNo into the labels and the two character lists.
    // False (with one log line) when the record cannot be played.
    bool dataSetUp();
    // Entry of the choice-order table (row 0-19, position 0-9).
    int random(int row, int position);
    // The text cut into UTF-8 characters.
    std::vector<std::string> eachChar(std::string text);
    // Skip button: accepted once per question, only after frame 90.
    void skip(eng::MenuItem* sender);

    // Read-only state for tests and tools.
    int getQuestionNo() const { return questionNo; }
    int getClearedCount() const { return clearedCount; }
    int getFrameCount() const { return frameCount; }
    int getOrderRow() const { return orderRow; }
    const std::vector<std::string>& getChoices() const { return choices; }
    const std::vector<std::string>& getReading() const { return reading; }
    eng::Label* getReadingLabel() const { return readingLabel; }
    eng::Label* getCounterLabel() const { return counterLabel; }
    bool isReview() const { return reviewing; }
    bool isGentle() const { return gentle; }
    const std::vector<review::DueWord>& getReviewWords() const { return reviewWords; }

protected:
    DetailScene() = default;
    ~DetailScene() override;
    bool init() override;

private:
    // x of the cat's resting spot, kept inside the visible area.
    float catRestX() const;
    // y of the design area's middle row, measured down from the visible top edge. The play
    // screen hangs from the top: where a screen is cut at the top and bottom (4:3), the rows
    // under the timer bar keep their distances to it and the sea floor is what is cut.
    float playMiddleY() const;
    // Rest height of fish k (at the given displayed size, points).
    float fishRowY(int k, const eng::Size& fishSize) const;
    // Unschedules what the current question scheduled for itself (the miss's redraw of the
    // reading, the cat's meal): none of it may fire in the next question or round.
    void endQuestion();
    // Loads questionNo, passing over unplayable records like skips. False when none is left.
    bool setUpPlayableQuestion();
    // A question's play from its start: no fish out, no bell rung, nothing answered, no skip.
    void resetQuestion();
    // The loaded question on screen from its start (the reading empty in its colour, every
    // bell back, the counter, the calm cat), answers accepted and the frame callback running.
    void beginQuestionPlay();
    void showCalmCat();
    // Shared by the time-out and a miss: sad cat, miss mark, reading in red.
    void showMiss();
    // One-shot: leaves for the drill menu when no question of the drill can be played.
    void leaveUnplayable(float dt);
    bool isNarrow() const;
    // Drill and question of the word on screen: in a review those of the due word at
    // position questionNo, else drill and questionNo.
    int wordDrill() const;
    int wordQuestion() const;
    // "3/10" in a drill, "3/7" in a review of seven words.
    std::string counterText(int position) const;
    // One-shot: the review's result: the cheering cat, the words cleared on a card, the
    // close button.
    void reviewGoal(float dt);
    // A review has just taken the word on screen past its last box: its own cheer.
    void cheerLearned();

    int grade = 0;
    int answeredCount = 0;
    int fishState = 0;
    int frameCount = 0;
    int questionNo = 0;
    int bellCount = 0;
    int fishCount = 0;
    int orderRow = 0;
    int drill = 0;
    int clearedCount = 0;
    eng::Size visibleSize;
    eng::Vec2 visibleOrigin;
    eng::Label* counterLabel = nullptr;
    eng::Label* wordLabel = nullptr;
    eng::Label* readingLabel = nullptr;
    eng::Label* noteLabel = nullptr;
    eng::Sprite* catSprite = nullptr;
    eng::Sprite* sadCatSprite = nullptr;
    eng::SpriteFrameCache* frameCache = nullptr;
    eng::SpriteFrameCache* eatFrameCache = nullptr;
    bool acceptingAnswers = false;
    bool skipping = false;
    float topOffset = 0.f;
    // What the scene changes or removes later, held here rather than found by tag: the bells,
    // the fish of the question (null until made), and the result's nodes (null while none).
    static constexpr int kBells = 10;          // the timer's; the last bell ends the question
    static constexpr int kScorePieces = 4;     // hundreds "1", tens, the "0", the score word
    std::array<eng::Sprite*, kBells> bells{};
    std::array<eng::Menu*, curriculum::kFishPerQuestion> fishMenus{};
    struct {
        eng::Menu* catcher = nullptr;
        eng::ColorLayer* dim = nullptr;
        eng::Sprite* cat = nullptr;
        eng::Menu* close = nullptr;
        eng::Menu* oneMore = nullptr;
        std::array<eng::Sprite*, kScorePieces> score{};
        eng::Label* reviewText = nullptr;
    } result;
    // The first-time guide and the result's particles, each removed by its own handle
    // (null once gone).
    eng::Sprite* guideBalloon = nullptr;
    eng::ParticleSystem* resultParticles = nullptr;
    // The skip button's box in world points, which the fish rows stay clear of.
    eng::Rect skipBox;
    eng::Menu* skipMenu = nullptr;
    std::vector<std::string> choices;
    std::vector<std::string> reading;
    // The drill has ended: the result is due or shown, so a skip must not start it again.
    bool resultPending = false;
    // closeDetail ran; the scene is fading out.
    bool leaving = false;
    // A review of the grade's due words (positions 1..size) rather than a drill.
    bool reviewing = false;
    std::vector<review::DueWord> reviewWords;
    bool gentle = false;
    int today = 0;   // day number of the play (misses and boxes are dated by it)
};

} // namespace yomineko
