// Whole drills of the quiz through the QA driver: playing right, missing, the timer,
// skipping, stamps and score, retry and close, the guide balloon, positions on two screens,
// and that leaving at any moment leaves nothing of the quiz running.

#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "QuizStage.h"
#include "game/quiz/ScoreLayout.h"

namespace yomineko::test {
namespace {

// The preset stores guide = 1, which keeps the guide balloon away. The balloon and the result's
// particles both use tag 2000, so with this preset child(2000) can be read as the particles. The
// trailing newline lets clearedPresets be appended directly.
constexpr const char* kGrade1Drill1 = "set selectedGrade 1\nset selectedDrill 1\nset guide 1\n";

// The ten fish of a question have tags 1000 to 1009. k is the fish's spot in the layout, not the
// index of its kana, which has to be looked up through quiz::choiceIndex and the question's order
// row.
int fishTag(int k) { return 1000 + k; }

// The whole argument array of a sound event is compared with this one. The JSON library compares
// whole numbers and floating-point numbers by value, so a 1 here equals a 1.0 in an event.
nlohmann::json effectArgs() { return nlohmann::json::array({false, 1, 0, 1}); }

// ---------------------------------------------------------------- a drill played right

class PlayedThrough : public ::testing::TestWithParam<Screen> {};

// Plays the drill with right taps and checks the moments on the way: the key saved with the last
// kana, then the stamp, the score pieces, the host calls, the sounds and the music. It runs on the
// design screen and on a tall one, because the score is placed from the visible area.
TEST_P(PlayedThrough, TenQuestionsClearedGiveStampThreeAndScoreHundred) {
    QuizStage stage(kGrade1Drill1, GetParam());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_NE(stage.quiz(), nullptr);

    // Sums the kana tapped over the ten questions. Each right tap sends one fish away, so this is
    // the expected number of fish_gowing_away.mp3 further down.
    size_t characters = 0;
    for (int q = 1; q <= 10; ++q) {
        ASSERT_EQ(stage.quiz()->getQuestionNo(), q);
        EXPECT_EQ(stage.quiz()->getCounterLabel()->getString(), eng::format("%d/10", q));
        // The expected reading comes from the stage's helper and not from the quiz, so a quiz that
        // loads the record of another question is noticed before a fish is tapped.
        const auto reading = QuizStage::readingOf(1, 1, q);
        ASSERT_FALSE(reading.empty()) << "question " << q;
        EXPECT_EQ(stage.quiz()->getReading(), reading);
        // Frame 100 lies well ahead of the first bell at question frame 210, which is why ring.mp3
        // can be expected zero times at the end.
        ASSERT_TRUE(stage.toFrame(100));
        for (size_t i = 0; i < reading.size(); ++i) {
            // Checked ahead of every tap, the last one included. For a two-kana reading the key is
            // 0 before the first and the second tap, and must be 1 right after the second.
            EXPECT_EQ(stage.key(questionKey(1, 1, q)), 0) << "saved before its last character, q" << q;
            ASSERT_TRUE(stage.tapText(reading[i]));
            // After tap i the label shows the first i + 1 kana joined together, so the reading
            // grows by one kana per right tap.
            EXPECT_EQ(stage.quiz()->getReadingLabel()->getString(),
                      [&] { std::string s; for (size_t j = 0; j <= i; ++j) s += reading[j]; return s; }());
        }
        characters += reading.size();
        EXPECT_EQ(stage.key(questionKey(1, 1, q)), 1) << "saved with its last character, q" << q;
        // At 60 frames a second this is 2.5 s, time for the cat's meal, due 2 s after a clear, and
        // for the move to the next question, whose number the loop checks first.
        ASSERT_TRUE(stage.frames(150));
    }
    // 1 s after the last question: the result.
    ASSERT_TRUE(stage.frames(62));
    // The stamp is stored when the result comes, not with the tenth clear. Ten cleared questions
    // give stamp 3.
    EXPECT_EQ(stage.key(stampKey(1, 1)), 3);
    EXPECT_EQ(stage.quiz()->getClearedCount(), 10);

    // Pictures of the hundreds, tens and units digits and of the mark behind them, for tags 400 to
    // 403. Ten cleared questions make 100, so the digits are 1, 0 and 0.
    const char* pieces[4] = {"score1.png", "score0.png", "score0.png", "score.png"};
    std::array<eng::Size, 4> sizes;
    for (int i = 0; i < 4; ++i) {
        eng::Node* piece = stage.child(400 + i);
        ASSERT_NE(piece, nullptr) << i;
        EXPECT_EQ(piece->getPictureName(), pieces[i]);
        EXPECT_EQ(piece->getLocalZOrder(), 1010);
        // These are unscaled sizes. layoutScore receives them together with the final scale 0.6,
        // so it does not matter that the pieces are still growing when they are measured.
        sizes[i] = piece->getContentSize();
    }
    const eng::Vec2 o = stage.visibleOrigin();
    const eng::Size v = stage.visibleSize();
    // The expected row is centred across the visible area and lies a quarter of its height below
    // the top. On the design screen that is x = 160 and y = 480 - 120 = 360.
    const auto layout = quiz::layoutScore(10, sizes, o.x + v.width / 2, o.y + v.height - v.height / 4, 0.6f);
    // One second, longer than the 0.8 s the pieces take to grow, so position and scale are
    // compared at rest.
    ASSERT_TRUE(stage.frames(60));
    for (int i = 0; i < 4; ++i) {
        eng::Node* piece = stage.child(400 + i);
        EXPECT_NEAR(piece->getPositionX(), layout.positions[i].x, 0.01) << i;
        EXPECT_NEAR(piece->getPositionY(), layout.positions[i].y, 0.01) << i;
        EXPECT_FLOAT_EQ(piece->getScale(), 0.6f) << "grown by 0.8 s, piece " << i;
    }
    // The number in the cat's picture runs against the stamp, as 4 - stamp: stamp 3 shows
    // neko_score1.png. The particle file carries the stamp itself.
    EXPECT_EQ(stage.child(302)->getPictureName(), "neko_score1.png");
    EXPECT_EQ(stage.child(2000)->getPictureName(), "particle3.plist");

    // Host calls: hidden at the start, centre advertisement at the result.
    std::vector<std::pair<std::string, bool>> hostCalls;
    for (const auto& e : stage.events("host")) hostCalls.emplace_back(e.name, e.args[0].get<bool>());
    const std::vector<std::pair<std::string, bool>> expectedHost = {
        {"showAd", false}, {"showCenterAd", false}, {"showAd", false}, {"showCenterAd", true}};
    // The complete list is compared in order, so one extra advertisement call between two
    // questions fails the test as well as a missing one.
    EXPECT_EQ(hostCalls, expectedHost);

    // Sounds of each moment, each once at pitch 1, pan 0, gain 1.
    EXPECT_EQ(stage.count("sound", "fish_arrival.mp3"), 10u);
    // One such sound per kana, while arrival and eating come once per question. The counts differ
    // as soon as a reading has more than one kana.
    EXPECT_EQ(stage.count("sound", "fish_gowing_away.mp3"), characters);
    EXPECT_EQ(stage.count("sound", "CatGrowlEating_42.mp3"), 10u);
    EXPECT_EQ(stage.count("sound", "achieve-score_announcement.mp3"), 1u);
    EXPECT_EQ(stage.count("sound", "8bit_App_Game_Success.mp3"), 1u);
    EXPECT_EQ(stage.count("sound", "bad_answer.mp3"), 0u);
    EXPECT_EQ(stage.count("sound", "ring.mp3"), 0u) << "every question answered before the first bell";
    for (const auto& e : stage.events("sound")) EXPECT_EQ(e.args, effectArgs()) << e.name;

    const auto music = stage.events("music");
    // Exactly three events for the drill: the track, its volume and the stop at the result. A
    // restart of the music between questions would add to them.
    ASSERT_EQ(music.size(), 3u);
    EXPECT_EQ(music[0].name, "bgm_3.mp3");
    EXPECT_EQ(music[0].args, nlohmann::json::array({true}));
    EXPECT_EQ(music[1].name, "volume");
    // A float 0.7 widened to double is not exactly 0.7, hence the small tolerance.
    EXPECT_NEAR(music[1].args[0].get<double>(), 0.7, 1e-6);
    EXPECT_EQ(music[2].name, "stopMusic");
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayedThrough, ::testing::Values(Screen{640, 960}, Screen{1080, 2340}),
                         [](const auto& info) { return screenName(info.param); });

// ---------------------------------------------------------------- a miss, the timer, skip

TEST(Miss, ShowsTheReadingInRedSavesNothingAndMovesOnAfterTwoAndAHalfSeconds) {
    // After one wrong tap the whole reading is shown in red. The quiz must then hold question 1
    // for 150 frames and restore the label before question 2 is asked.
    QuizStage stage(kGrade1Drill1);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.toFrame(100));
    const std::string wrong = stage.wrongChoice();
    ASSERT_FALSE(wrong.empty());
    ASSERT_TRUE(stage.tapText(wrong));

    std::string whole;
    for (const auto& c : stage.quiz()->getReading()) whole += c;
    // The pointer is used again after the move to question 2, so the test also requires that the
    // label is emptied and recoloured rather than replaced by a new one.
    eng::Label* reading = stage.quiz()->getReadingLabel();
    EXPECT_EQ(reading->getString(), whole);
    EXPECT_EQ(reading->getTextColor(), eng::Color4B(255, 0, 0, 255));
    EXPECT_EQ(stage.count("sound", "bad_answer.mp3"), 1u);
    EXPECT_EQ(stage.count("sound", "Cat_Reeaarrr_1.mp3"), 1u);
    EXPECT_EQ(stage.key(questionKey(1, 1, 1)), 0);
    EXPECT_NE(stage.childShowing("collect2.png"), nullptr) << "miss mark";

    // The two waits bracket 2.5 s, or 150 frames: at 145 frames question 1 still stands, at 155
    // question 2 is on.
    ASSERT_TRUE(stage.frames(145));
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 1);
    ASSERT_TRUE(stage.frames(10));
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 2);
    EXPECT_EQ(reading->getString(), "");
    // The normal colour has to come back with the new question, or its first kana would be drawn
    // in the red of the miss.
    EXPECT_EQ(reading->getTextColor(), eng::Color4B(254, 242, 215, 255));
    EXPECT_EQ(stage.key(questionKey(1, 1, 1)), 0);
}

TEST(Timer, TenthBellAtFrame750EndsTheQuestionAndTheNextFollowsAfterOneAndAHalfSeconds) {
    QuizStage stage(kGrade1Drill1);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    // The tenth bell falls at question frame 750 and the next question loads 90 frames later, at
    // about 840, so 900 frames cover both and still end within question 2.
    ASSERT_TRUE(stage.frames(900));

    // The events carry session frames while the rules count question frames, so the bells are
    // measured from the first fish and its 22 frames are subtracted on the expected side.
    const auto fish = stage.events("log", "fishTmp 1");
    const auto firstBell = stage.events("log", "cuTime 2");
    const auto lastBell = stage.events("log", "cuTime 11");
    // Question 2 may already have logged its own first fish by now, so more than one entry is
    // allowed. Entry 0 belongs to question 1.
    ASSERT_GE(fish.size(), 1u);
    ASSERT_EQ(firstBell.size(), 1u);
    ASSERT_EQ(lastBell.size(), 1u);
    // The first fish is made at question frame 22.
    EXPECT_EQ(firstBell[0].frame - fish[0].frame, 210u - 22u);
    // The bells ring 60 frames apart: the first at 210, the tenth at 210 + 9 * 60 = 750. Measured
    // from the first fish these are 188 and 728 frames.
    EXPECT_EQ(lastBell[0].frame - fish[0].frame, 750u - 22u);
    EXPECT_EQ(stage.count("sound", "ring.mp3"), 10u);
    // Running out of time sounds like a miss, once for the question and not once per bell.
    EXPECT_EQ(stage.count("sound", "bad_answer.mp3"), 1u);

    std::vector<unsigned long> loads;
    // A "text:" line marks a question being loaded. Two are expected, the second one 90 frames or
    // 1.5 s after the tenth bell.
    for (const auto& e : stage.session->events())
        if (e.type == "log" && e.name.rfind("text:", 0) == 0) loads.push_back(e.frame);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1] - lastBell[0].frame, 90u);
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 2);
    EXPECT_EQ(stage.key(questionKey(1, 1, 1)), 0);
}

// One row of skip presses with the question expected afterwards. The frames count within the first
// question, so the presses of a row have to be in rising order.
struct SkipCase {
    const char* name;
    std::vector<int> pressAt;   // question frames of the presses
    int questionAfter;          // 40 frames after the last press
};

class Skip : public ::testing::TestWithParam<SkipCase> {};

// A press up to question frame 90 is ignored. One accepted press moves the quiz on by one question
// after half a second, and a second press in that half second must not add another move.
TEST_P(Skip, AcceptedOnceAndOnlyAfterFrame90) {
    QuizStage stage(kGrade1Drill1);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    for (int at : GetParam().pressAt) {
        // The wait is passed over when the question already stands at or beyond the wanted frame,
        // since the frame count cannot be run backwards.
        if (stage.quiz()->getFrameCount() < at) { ASSERT_TRUE(stage.toFrame(at)); }
        ASSERT_TRUE(stage.tapPicture("btn_skip.png"));
    }
    // 40 frames cover the 30 the move takes. The next 40 would show a second move, as when the
    // presses at 100 and 105 were both accepted and led to question 3.
    ASSERT_TRUE(stage.frames(40));
    EXPECT_EQ(stage.quiz()->getQuestionNo(), GetParam().questionAfter);
    ASSERT_TRUE(stage.frames(40));
    EXPECT_EQ(stage.quiz()->getQuestionNo(), GetParam().questionAfter) << "moved on once";
    EXPECT_EQ(stage.key(questionKey(1, 1, 1)), 0) << "a skip saves nothing";
}

// 90 and 91 stand on the two sides of the limit. The last row shows that an early, refused press
// does not use up the skip of that question.
INSTANTIATE_TEST_SUITE_P(Presses, Skip,
                         ::testing::Values(SkipCase{"early", {60}, 1}, SkipCase{"atFrame90", {90}, 1},
                                           SkipCase{"atFrame91", {91}, 2}, SkipCase{"twice", {100, 105}, 2},
                                           SkipCase{"earlyThenLate", {30, 120}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The miss has scheduled its move for 150 frames ahead. A skip pressed after it must neither bring
// that forward to 30 frames nor add a move of its own: question 1 after 60 frames, 2 after 160,
// still 2 after 260.
TEST(SkipWhilePending, AfterAMissKeepsThePendingMoveAndItsTime) {
    QuizStage stage(kGrade1Drill1);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.toFrame(100));
    ASSERT_TRUE(stage.tapText(stage.wrongChoice()));
    ASSERT_TRUE(stage.tapPicture("btn_skip.png"));
    ASSERT_TRUE(stage.frames(60));
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 1) << "the miss's move at 2.5 s stands";
    ASSERT_TRUE(stage.frames(100));
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 2);
    ASSERT_TRUE(stage.frames(100));
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 2) << "and runs once";
}

// A skip moves on after 0.5 s, while a tap in that half second still counts: a miss then
// schedules its redraw of the reading (2 s), a clear the cat's meal (2 s). Both belong to
// the question that scheduled them and must not fire in the next question, nor in the next
// round after one-more.
struct LeftoverCase {
    const char* name;
    int presetCleared;   // questions 1..n cleared before the start
    bool rightTaps;      // the reading tapped in full (a clear), else one wrong fish (a miss)
    bool oneMore;        // the skipped question was the last: one-more pressed on the result
};

// Each case makes a tap inside the half second after a skip, so that a 2 s callback is pending
// when the question changes, then waits past its time and looks for any trace of it.
class QuestionEnds : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(QuestionEnds, WhatAQuestionScheduledEndsWithIt) {
    const auto& c = GetParam();
    QuizStage stage(kGrade1Drill1 + clearedPresets(1, 1, c.presetCleared));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.toFrame(100));
    // With nine questions cleared beforehand the first one asked is 10, otherwise 1. The saved key
    // is checked under this number.
    const int asked = stage.quiz()->getQuestionNo();
    ASSERT_TRUE(stage.tapPicture("btn_skip.png"));
    // The wait further down is measured from here. The leftovers would be due about 120 frames
    // after the taps, so waiting until 160 frames after the skip covers them, however many frames
    // the taps themselves took.
    const unsigned long skipped = stage.session->frame();
    if (c.rightTaps) {
        for (const auto& kana : stage.quiz()->getReading()) ASSERT_TRUE(stage.tapText(kana));
        ASSERT_EQ(stage.key(questionKey(1, 1, asked)), 1) << "cleared within the skip's half second";
    } else {
        ASSERT_TRUE(stage.tapText(stage.wrongChoice()));
        ASSERT_EQ(stage.count("sound", "bad_answer.mp3"), 1u);
    }
    ASSERT_TRUE(stage.frames(40));
    // The result comes one second after the last question has ended. One-more is then pressed at
    // about 100 frames after the skip, before the 2 s are over, so a leftover would fire inside
    // the new round.
    if (c.oneMore) {
        ASSERT_TRUE(stage.frames(60));
        ASSERT_EQ(stage.count("sound", "achieve-score_announcement.mp3"), 1u);
        ASSERT_TRUE(stage.tapPicture("btn_onemore.png"));
    }
    // Without a running question the checks below would hold for a quiz that simply stands still.
    ASSERT_TRUE(stage.quiz()->isUpdateScheduled()) << "the next question is on";
    const int next = stage.quiz()->getQuestionNo();

    // Well past the 2 s of the redraw and of the meal.
    ASSERT_TRUE(stage.frames(static_cast<int>(skipped + 160 - stage.session->frame())));
    // An unchanged number shows that the late tap did not schedule a second move beside the
    // skip's.
    EXPECT_EQ(stage.quiz()->getQuestionNo(), next);
    EXPECT_EQ(stage.quiz()->getReadingLabel()->getString(), "") << "nothing tapped yet in this question";
    EXPECT_EQ(stage.quiz()->getReadingLabel()->getTextColor(), eng::Color4B(254, 242, 215, 255));
    EXPECT_EQ(stage.count("sound", "CatGrowlEating_42.mp3"), 0u);
    // Being silent is not enough: the redraw and the meal must be taken off the schedule, or they
    // could still run later in this question.
    EXPECT_FALSE(stage.quiz()->isScheduled(&DetailScene::deleteData));
    EXPECT_FALSE(stage.quiz()->isScheduled(&DetailScene::catAnimation));
}

// The four cases cross miss and clear with the two ways a question ends: the next question
// follows, or the result and one-more.
INSTANTIATE_TEST_SUITE_P(
    TapsAfterASkip, QuestionEnds,
    ::testing::Values(LeftoverCase{"missThenNextQuestion", 0, false, false},
                      LeftoverCase{"clearThenNextQuestion", 0, true, false},
                      LeftoverCase{"missOnTheLastThenOneMore", 9, false, true},
                      LeftoverCase{"clearOnTheLastThenOneMore", 9, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- stamps, score, retry

struct StampCase {
    int cleared;      // questions 1..cleared already cleared; the rest are skipped
    int stamp;
    const char* sound;
    // Leading digits that are not needed stay as empty sprites, so the tags keep their places.
    // Seven cleared questions make 70: an empty piece, 7, 0 and the mark.
    std::vector<const char*> pieces;   // pictures of 400..403 ("" = an empty sprite)
};

class Stamp : public ::testing::TestWithParam<StampCase> {};

// Plays the drill from the first uncleared question by skipping every one.
void skipToResult(QuizStage& stage) {
    // One pass handles one question: on to frame 91, the first at which a skip is accepted, then
    // the press and 31 frames for the half second of the move. The loop ends when the number
    // passes 10, when a stamp is stored, or when the frame count still stands above 90 because no
    // new question has reset it.
    while (stage.quiz()->getQuestionNo() <= 10 && stage.key(stampKey(1, 1)) == 0 &&
           stage.quiz()->getFrameCount() <= 90) {
        ASSERT_TRUE(stage.toFrame(91));
        ASSERT_TRUE(stage.tapPicture("btn_skip.png"));
        ASSERT_TRUE(stage.frames(31));
    }
    // One second until the result, with two frames to spare. Callers read the stamp and the
    // result's nodes straight after this.
    ASSERT_TRUE(stage.frames(62));
}

TEST_P(Stamp, FollowsTheClearedQuestions) {
    const auto& c = GetParam();
    // The preset decides the score. With 7 cleared the drill starts at question 8, and skipping 8,
    // 9 and 10 leaves the count at 7.
    QuizStage stage(kGrade1Drill1 + clearedPresets(1, 1, c.cleared));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    skipToResult(stage);
    EXPECT_EQ(stage.key(stampKey(1, 1)), c.stamp);
    EXPECT_EQ(stage.child(302)->getPictureName(), eng::format("neko_score%d.png", 4 - c.stamp));
    eng::Node* particle = stage.child(2000);
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->getPictureName(), eng::format("particle%d.plist", c.stamp));
    const eng::Vec2 o = stage.visibleOrigin();
    const eng::Size v = stage.visibleSize();
    // The particles of the lowest stamp start 10 points above the visible top, while those of the
    // other two stand at the middle of the design screen, (160, 240).
    if (c.stamp == 1) {
        EXPECT_NEAR(particle->getPositionY(), o.y + v.height + 10, 0.01) << "above the top edge";
    } else {
        EXPECT_NEAR(particle->getPositionX(), 160, 0.01);
        EXPECT_NEAR(particle->getPositionY(), 240, 0.01);
    }
    EXPECT_EQ(stage.count("sound", c.sound), 1u);
    // An empty name stands for a sprite without a picture. The sprite itself must exist under its
    // tag, since its name is read here.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(stage.child(400 + i)->getPictureName(), c.pieces[i]) << i;
    EXPECT_NE(stage.child(303), nullptr);
    EXPECT_NE(stage.child(304), nullptr);
    EXPECT_NE(stage.child(301), nullptr);
}

// The counts lie at the limits of the stamps: 7 still gives 1, 8 and 9 give 2, and only 10 gives
// 3. With 0 cleared the units digit still shows its 0.
INSTANTIATE_TEST_SUITE_P(
    ClearedCounts, Stamp,
    ::testing::Values(StampCase{0, 1, "game_app_-_game_over.mp3", {"", "", "score0.png", "score.png"}},
                      StampCase{7, 1, "game_app_-_game_over.mp3", {"", "score7.png", "score0.png", "score.png"}},
                      StampCase{8, 2, "sound_-_success.mp3", {"", "score8.png", "score0.png", "score.png"}},
                      StampCase{9, 2, "sound_-_success.mp3", {"", "score9.png", "score0.png", "score.png"}},
                      StampCase{10, 3, "8bit_App_Game_Success.mp3", {"score1.png", "score0.png", "score0.png", "score.png"}}),
    [](const auto& info) { return "cleared" + std::to_string(info.param.cleared); });

// With nothing left to ask, the quiz goes straight to the result: no track is started, no fish is
// made and the per-frame update is off, yet the stamp is stored as after a played drill.
TEST(FullyCleared, ShowsTheResultOneSecondAfterTheStartWithoutMusicOrTimer) {
    QuizStage stage(kGrade1Drill1 + clearedPresets(1, 1, 10));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    // The scene's own event gives the starting frame, so frames spent before the quiz appeared do
    // not count towards the 60 expected.
    const unsigned long start = stage.events("scene").front().frame;
    ASSERT_TRUE(stage.frames(120));
    const auto result = stage.events("sound", "achieve-score_announcement.mp3");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_NEAR(static_cast<double>(result[0].frame - start), 60.0, 1.0);
    EXPECT_EQ(stage.quiz()->getCounterLabel()->getString(), "10/10");
    for (const auto& e : stage.events("music")) EXPECT_EQ(e.name, "stopMusic") << "no music starts";
    EXPECT_EQ(stage.count("log", "fishTmp 1"), 0u);
    EXPECT_FALSE(stage.quiz()->isUpdateScheduled());
    EXPECT_EQ(stage.key(stampKey(1, 1)), 3);
}

// Stamp 3 means there is no missed question to repeat, so one-more wipes the ten question keys and
// the stamp key and starts the drill afresh. After a lower stamp the cleared questions are kept.
TEST(Retry, AfterStampThreeClearsAllElevenKeysAndStartsAtQuestionOne) {
    QuizStage stage(kGrade1Drill1 + clearedPresets(1, 1, 10));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.frames(120));
    // Calls made up to the result are left out of the comparison. The two that follow belong to
    // one-more.
    const size_t hostBefore = stage.events("host").size();
    ASSERT_TRUE(stage.tapPicture("btn_onemore.png"));
    EXPECT_EQ(stage.key(stampKey(1, 1)), 0);
    for (int q = 1; q <= 10; ++q) EXPECT_EQ(stage.key(questionKey(1, 1, q)), 0) << q;
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 1);
    EXPECT_EQ(stage.quiz()->getCounterLabel()->getString(), "1/10");
    // The nodes of the result must be gone at once, without a frame passing. Tag 2000 can be in
    // this list because the preset keeps the balloon away.
    for (int tag : {300, 301, 302, 303, 304, 400, 401, 402, 403, 2000}) EXPECT_EQ(stage.child(tag), nullptr) << tag;
    const auto host = stage.events("host");
    ASSERT_EQ(host.size(), hostBefore + 2);
    EXPECT_EQ(host[hostBefore].name, "showCenterAd");
    EXPECT_FALSE(host[hostBefore].args[0].get<bool>());
    EXPECT_EQ(host[hostBefore + 1].name, "showAd");
    // The volume is set right after the track starts, so finding it as the last music event shows
    // that the music has come back for the new round.
    EXPECT_EQ(stage.events("music").back().name, "volume");
    EXPECT_TRUE(stage.quiz()->isUpdateScheduled());
    ASSERT_TRUE(stage.answerRight(1, 1));
    EXPECT_EQ(stage.key(questionKey(1, 1, 1)), 1);
}

// The stored stamp stays 2 during the repeat and becomes 3 once question 10 is cleared too. The
// nine saved keys let the quiz go directly to that question.
TEST(Retry, AfterStampTwoAsksOnlyTheMissedQuestion) {
    QuizStage stage(kGrade1Drill1 + clearedPresets(1, 1, 9));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    skipToResult(stage);
    ASSERT_EQ(stage.key(stampKey(1, 1)), 2);
    ASSERT_TRUE(stage.tapPicture("btn_onemore.png"));
    EXPECT_EQ(stage.key(stampKey(1, 1)), 2);
    for (int q = 1; q <= 9; ++q) EXPECT_EQ(stage.key(questionKey(1, 1, q)), 1) << q;
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 10);
    ASSERT_TRUE(stage.answerRight(1, 1));
    // 150 frames for the meal and the move after the last clear, then 62 for the result that
    // stores the new stamp.
    ASSERT_TRUE(stage.frames(150 + 62));
    EXPECT_EQ(stage.key(stampKey(1, 1)), 3);
}

// ---------------------------------------------------------------- close

TEST(Close, MidDrillKeepsWhatWasClearedAndTheNextPlayContinues) {
    // Clears question 1, leaves in the middle of question 2 and then enters the quiz again.
    // Progress lives in the saved question keys, not in the scene, so the second quiz has to pick
    // up at question 2.
    QuizStage stage(kGrade1Drill1);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.answerRight(1, 1));
    ASSERT_TRUE(stage.frames(150));
    ASSERT_EQ(stage.quiz()->getQuestionNo(), 2);
    const size_t hostBefore = stage.events("host").size();
    ASSERT_TRUE(stage.toFrame(100));
    ASSERT_TRUE(stage.tapPicture("btn_back.png"));
    // "back" = 1 is read (and put back to 0) by the drill menu as it is made.
    EXPECT_EQ(stage.count("sound", "Cat_Meow_5.mp3"), 1u);
    const auto host = stage.events("host");
    // At least two, because the drill menu may make host calls of its own. Just the first two
    // after the press are compared.
    ASSERT_GE(host.size(), hostBefore + 2);
    EXPECT_EQ(host[hostBefore].name, "showAd");
    EXPECT_EQ(host[hostBefore + 1].name, "showCenterAd");
    EXPECT_FALSE(host[hostBefore + 1].args[0].get<bool>());
    ASSERT_TRUE(stage.frames(60));
    EXPECT_EQ(stage.events("scene").back().name, "MenuScene");
    EXPECT_EQ(stage.key(questionKey(1, 1, 1)), 1);
    // The stamp is written by the result, which this play did not reach.
    EXPECT_EQ(stage.key(stampKey(1, 1)), 0);

    // Puts a fresh quiz straight in place of the menu. No drill is chosen again, so it plays from
    // the stored grade and drill.
    eng::Director::getInstance().replaceScene(DetailScene::createScene());
    ASSERT_TRUE(stage.frames(2));
    ASSERT_NE(stage.quiz(), nullptr);
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 2);
    // The count starts from the saved keys. Starting at 0 would cost the child the earlier clears
    // when the stamp is worked out.
    EXPECT_EQ(stage.quiz()->getClearedCount(), 1);
}

// Started with a damaged "selectedGrade" (as the desktop's --start quiz can), the quiz plays
// grade 1 and stores the repaired value, as the drill menu does.
class DamagedGrade : public ::testing::TestWithParam<int> {};

TEST_P(DamagedGrade, PlaysGradeOneAndStoresIt) {
    // The grade is put into the store as it is, so the repair has to happen when the quiz starts,
    // before the grade is used to find questions or to build key names.
    QuizStage stage("set selectedGrade " + std::to_string(GetParam()) + "\nset selectedDrill 1\nset guide 1\n");
    ASSERT_TRUE(stage.ok) << stage.session->error();
    EXPECT_EQ(stage.key("selectedGrade"), 1);
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 1);
    EXPECT_EQ(stage.quiz()->getReading(), QuizStage::readingOf(1, 1, 1));
    ASSERT_TRUE(stage.answerRight(1, 1));
    // The clear must land under grade 1. Saved under the damaged grade, it would not be found the
    // next time grade 1 is played.
    EXPECT_EQ(stage.key(questionKey(1, 1, 1)), 1);
}

// Two values below the first grade and one beyond the range the quiz accepts.
INSTANTIATE_TEST_SUITE_P(Values, DamagedGrade, ::testing::Values(0, 7, -1),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so -1 is
                             // written as minus1.
                             return (info.param < 0 ? "minus" : "") + std::to_string(std::abs(info.param));
                         });

// ---------------------------------------------------------------- guide balloon

TEST(Guide, ShownWhileUnsavedAndRemovedHalfASecondAfterTheFirstTap) {
    // A miss dismisses the balloon just as a right tap does. A new stage with its own presets is
    // made for each, because the first tap stores guide = 1.
    for (const bool rightTap : {true, false}) {
        QuizStage stage("set selectedGrade 1\nset selectedDrill 1\n");
        ASSERT_TRUE(stage.ok) << stage.session->error();
        // Before the result tag 2000 belongs to the balloon, so it can be found by tag here.
        eng::Node* balloon = stage.child(2000);
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->getPictureName(), "hukidashi_3.png");
        EXPECT_EQ(balloon->getLocalZOrder(), 350);
        ASSERT_TRUE(stage.toFrame(100));
        ASSERT_TRUE(stage.tapText(rightTap ? stage.quiz()->getReading().front() : stage.wrongChoice()));
        // The guide is stored at the tap itself, while the balloon goes half a second later.
        // Leaving the quiz within that time does not bring it back on the next play.
        EXPECT_EQ(stage.key("guide"), 1);
        // The waits bracket 30 frames: the balloon is still there after 25 and gone after 35.
        ASSERT_TRUE(stage.frames(25));
        EXPECT_NE(stage.child(2000), nullptr);
        ASSERT_TRUE(stage.frames(10));
        EXPECT_EQ(stage.child(2000), nullptr);
    }
}

// A first-time player who never taps a fish keeps the guide balloon through the result:
// one-more removes the result's particles and leaves the balloon, whatever the stamp.
class GuideThroughTheResult : public ::testing::TestWithParam<int> {};

// Both ways to a result are taken: with 9 cleared the last question is skipped for stamp 2, with
// 10 the result comes about 60 frames after the start with stamp 3.
TEST_P(GuideThroughTheResult, OneMoreRemovesTheParticlesAndKeepsTheBalloon) {
    const int cleared = GetParam();
    QuizStage stage("set selectedGrade 1\nset selectedDrill 1\n" + clearedPresets(1, 1, cleared));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    if (cleared < 10) {
        ASSERT_TRUE(stage.toFrame(95));
        ASSERT_TRUE(stage.tapPicture("btn_skip.png"));
        ASSERT_TRUE(stage.frames(31 + 62));
    } else {
        ASSERT_TRUE(stage.frames(70));
    }
    const int stamp = quiz::stampFor(cleared);
    const std::string particles = eng::format("particle%d.plist", stamp);
    // Balloon and particles are both on stage under tag 2000 now, so they are told apart by
    // picture. A lookup by tag would give just one of them, and a removal by tag could take away
    // the wrong one.
    ASSERT_NE(stage.childShowing(particles), nullptr) << "the result is shown";
    ASSERT_NE(stage.childShowing("hukidashi_3.png"), nullptr);

    ASSERT_TRUE(stage.tapPicture("btn_onemore.png"));
    EXPECT_EQ(stage.childShowing(particles), nullptr);
    EXPECT_NE(stage.childShowing("hukidashi_3.png"), nullptr) << "the guide stays until the first tap on a fish";
    // The round that follows differs by case, question 10 after stamp 2 and question 1 after stamp
    // 3, so the kana to tap is read from the quiz.
    ASSERT_TRUE(stage.toFrame(100));
    ASSERT_TRUE(stage.tapText(stage.quiz()->getReading().front()));
    ASSERT_TRUE(stage.frames(35));
    EXPECT_EQ(stage.childShowing("hukidashi_3.png"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ClearedBefore, GuideThroughTheResult, ::testing::Values(9, 10),
                         [](const auto& info) { return "cleared" + std::to_string(info.param); });

TEST(Guide, NotShownOnceSaved) {
    QuizStage stage(kGrade1Drill1);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    EXPECT_EQ(stage.child(2000), nullptr);
}

// ---------------------------------------------------------------- positions

class Layout : public ::testing::TestWithParam<Screen> {};

// Works out every spot from the visible area with the layout's own numbers and compares it with
// the nodes at rest. The tall screen takes the narrow branch, with smaller fish and bells and
// closer spacing.
TEST_P(Layout, ElementsWhereTheScreenPutsThem) {
    QuizStage stage(kGrade1Drill1, GetParam());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.toFrame(200));   // every fish at rest
    const eng::Vec2 o = stage.visibleOrigin();
    const eng::Size v = stage.visibleSize();
    // A vertical amount that the layout adds in different shares. For the timer bar it is half:
    // 480 - 67 + 22 = 435 on the design screen.
    const float off = 44.f;
    const bool narrow = v.width < 250.f;
    // Multiplied out to stay in whole numbers. For 640x960 it compares 307200 with 332800, which
    // is not narrow; for 1080x2340 it compares 748800 with 561600, which is.
    EXPECT_EQ(narrow, GetParam().height * 320 > GetParam().width * 520);
    auto near = [](eng::Vec2 a, eng::Vec2 b, const std::string& what) {
        EXPECT_NEAR(a.x, b.x, 0.01) << what;
        EXPECT_NEAR(a.y, b.y, 0.01) << what;
    };

    near(stage.childShowing("back2.png")->getPosition(), {o.x + v.width / 2, o.y + v.height / 2}, "background");
    eng::Node* bar = stage.childShowing("timeback.png");
    near(bar->getPosition(), {o.x + v.width / 2, o.y + v.height - 67 + off / 2}, "timer bar");
    EXPECT_FLOAT_EQ(bar->getScale(), narrow ? 0.7f : 1.f);
    // The unscaled width is used even when the bar is drawn at 0.7. The bell offsets of the narrow
    // branch are counted from this point, not from the edge that is seen.
    const float barLeft = bar->getPositionX() - bar->getContentSize().width / 2;
    for (int i = 0; i < 10; ++i) {
        eng::Node* bell = stage.child(100 + i);
        // On a wide screen the ten bells span 20 to 20 + 23 * 9 = 227 from that point, on a narrow
        // one 53 to 53 + 16 * 9 = 197.
        const float x = narrow ? barLeft + 53 + 16 * i : barLeft + 20 + 23 * i;
        near(bell->getPosition(), {x, bar->getPositionY()}, "bell " + std::to_string(i));
        EXPECT_FLOAT_EQ(bell->getScale(), narrow ? 0.7f : 1.f);
    }
    // Word, second line and cat.
    for (eng::Node* c : stage.quiz()->getChildren()) {
        auto* label = dynamic_cast<eng::Label*>(c);
        if (!label) continue;
        // The word has no tag here and is recognised by its font size, the second line by its
        // drawing order. Changing either in the quiz would silently leave these two positions
        // unchecked.
        if (label->getFontSize() == 45.f) near(label->getPosition(), {o.x + v.width / 2, o.y + v.height / 2 + 135 + off * 0.08f}, "word");
        if (label->getLocalZOrder() == 250) near(label->getPosition(), {o.x + v.width / 2, o.y + v.height / 2 + 70}, "second line");
    }
    eng::Node* cat = nullptr;
    for (eng::Node* c : stage.quiz()->getChildren())
        if (c->getLocalZOrder() == 311) cat = c;
    // The cat is recognised by drawing order 311 alone, so this stops the test if that order
    // changes.
    ASSERT_NE(cat, nullptr);
    // From the right edge, moved in on a narrow screen until the whole picture is on view.
    const float catX = std::max(o.x + v.width - 165, o.x + cat->getContentSize().width / 2);
    near(cat->getPosition(), {catX, o.y + v.height / 2 + 115 + off / 6}, "cat");

    // Spots in the layout's own units: x is scaled before it is added to the left edge, y is
    // counted down from the visible top. Fish 0 on the design screen: 77 * 0.8 = 61.6 and 480 -
    // 305 + 66 - 10 = 231.
    const int fishX[10] = {77, 182, 55, 160, 270, 72, 175, 260, 55, 158};
    const int fishY[10] = {305, 300, 365, 350, 365, 420, 407, 447, 472, 467};
    for (int k = 0; k < 10; ++k) {
        eng::Node* fish = stage.child(fishTag(k));
        ASSERT_NE(fish, nullptr) << k;
        // The layout's spot, moved in where the fish would be cut by the left edge (narrow screens).
        const float halfWidth = fish->getChildren()[0]->getContentSize().width * fish->getScale() / 2;
        // The larger value wins: either the scaled spot or the place where the fish just touches
        // the left edge. The picture is the fish's first child while the scale sits on the fish
        // itself, so half the shown width needs both.
        const float x = std::max(narrow ? o.x + fishX[k] * 0.7f - 20 : o.x + fishX[k] * 0.8f, o.x + halfWidth);
        near(fish->getPosition(), {x, o.y + v.height - fishY[k] + off * 1.5f - 10}, "fish " + std::to_string(k));
        EXPECT_FLOAT_EQ(fish->getScale(), narrow ? 0.7f : 0.9f);
        // Free fish share one order. Caught ones get about 300, which is what puts them in front
        // on their way to the cat.
        EXPECT_EQ(fish->getLocalZOrder(), 260);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Layout, ::testing::Values(Screen{640, 960}, Screen{1080, 2340}),
                         [](const auto& info) { return screenName(info.param); });

// The design screen has to come first: the tests that walk this list take their reference
// distances from it and compare the later screens with them. 1080x2340 is cut at the sides,
// 1536x2048 at the top and bottom.
const std::vector<Screen> kFourScreens = {Screen{640, 960}, Screen{1080, 1920}, Screen{1080, 2340}, Screen{1536, 2048}};

// The skip button keeps the design screen's distances to the visible right and bottom edges
// on every screen (whole, also where the screen is cut at the top and bottom), and no fish
// at rest lies over it.
TEST(SkipButton, WholeInTheBottomRightCornerAndClearOfTheFish) {
    // Filled in on the first pass, from the 640x960 screen, and used as the expected distances on
    // all four.
    float rightInset = 0, bottomInset = 0;
    for (const Screen& screen : kFourScreens) {
        QuizStage stage(kGrade1Drill1, screen);
        ASSERT_TRUE(stage.ok) << stage.session->error();
        ASSERT_TRUE(stage.toFrame(200));
        const eng::Vec2 o = stage.visibleOrigin();
        const eng::Size v = stage.visibleSize();
        eng::ImageMenuItem* skip = imageButton(stage.quiz(), "btn_skip.png");
        ASSERT_NE(skip, nullptr);
        const eng::Rect box = worldBox(skip);
        EXPECT_TRUE(insideVisible(box)) << screenName(screen);
        if (screen.width == 640) {
            rightInset = o.x + v.width - box.getMaxX();
            bottomInset = box.getMinY() - o.y;
            // The right edge at 284 leaves 36 points to the visible edge at 320, and the bottom
            // edge lies 0.64 above the visible bottom. These fixed numbers keep the reference
            // itself from drifting.
            EXPECT_NEAR(box.getMaxX(), 284.f, 0.01f) << "where the design screen has it";
            EXPECT_NEAR(box.getMinY(), 0.64f, 0.01f);
        }
        EXPECT_NEAR(o.x + v.width - box.getMaxX(), rightInset, 0.01f) << screenName(screen);
        EXPECT_NEAR(box.getMinY() - o.y, bottomInset, 0.01f) << screenName(screen);
        for (int k = 0; k < 10; ++k) {
            eng::Node* fish = stage.child(fishTag(k));
            ASSERT_NE(fish, nullptr);
            // The picture's box is used, because the fish node is just the carrier of the picture
            // and the scale.
            EXPECT_FALSE(overlap(worldBox(fish->getChildren()[0]), box)) << "fish " << k << " " << screenName(screen);
        }
    }
}

// The play rows under the top row (the background's reading strip and card, the reading, the
// word, the second line, the cat) hang from the visible top edge together with the timer
// bar, at the design screen's distances: on 4:3 screens, cut at the top and bottom, the
// reading stays on its strip under the bells and the cat's head below them.
TEST(PlayRows, KeepTheDesignDistancesBelowTheVisibleTop) {
    // Distances below the visible top by element name, taken on the design screen. Comparing
    // distances instead of positions makes screens of different visible height comparable.
    std::map<std::string, float> design;
    for (const Screen& screen : kFourScreens) {
        QuizStage stage(kGrade1Drill1, screen);
        ASSERT_TRUE(stage.ok) << stage.session->error();
        ASSERT_TRUE(stage.toFrame(100));
        // The wrong tap is needed for two of the rows: it fills the reading and brings up the sad
        // cat, found below by order 251.
        ASSERT_TRUE(stage.tapText(stage.wrongChoice()));   // the reading shows in red
        const float top = stage.visibleOrigin().y + stage.visibleSize().height;
        std::map<std::string, float> below;
        below["background"] = top - stage.childShowing("back2.png")->getPositionY();
        below["timer bar"] = top - stage.childShowing("timeback.png")->getPositionY();
        // The first and the last bell stand for the row.
        for (int i : {0, 9}) below["bell " + std::to_string(i)] = top - stage.child(100 + i)->getPositionY();
        for (eng::Node* c : stage.quiz()->getChildren()) {
            if (c == stage.quiz()->getReadingLabel()) below["reading"] = top - c->getPositionY();
            if (auto* label = dynamic_cast<eng::Label*>(c); label && label->getFontSize() == 45.f)
                below["word"] = top - c->getPositionY();
            if (dynamic_cast<eng::Label*>(c) && c->getLocalZOrder() == 250) below["second line"] = top - c->getPositionY();
            if (c->getLocalZOrder() == 311) below["cat"] = top - c->getPositionY();
            if (c->getLocalZOrder() == 251) below["sad cat"] = top - c->getPositionY();
        }
        // Background, timer bar, two bells, reading, word, second line, cat and sad cat. An
        // element that was not found would otherwise drop out of the comparison unnoticed.
        ASSERT_EQ(below.size(), 9u) << screenName(screen);
        EXPECT_FALSE(stage.quiz()->getReadingLabel()->getString().empty());
        if (screen.width == 640) design = below;
        for (const auto& [what, distance] : below)
            EXPECT_NEAR(distance, design[what], 0.01f) << what << " on " << screenName(screen);
    }
}

// On a 4:3 tablet the rows close up so that the lowest fish stays whole above the bottom edge;
// the rows keep their order and their spots across.
TEST(LayoutSpots, OnAShortScreenEveryFishStaysWhole) {
    // The visible height is about 427 points here instead of 480. The plain layout would put the
    // lowest fish, at 472, just 427 - 472 + 56 = 11 points above the bottom, less than a whole
    // fish needs.
    QuizStage stage(kGrade1Drill1, Screen{1536, 2048});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.toFrame(200));
    const eng::Vec2 o = stage.visibleOrigin();
    const int fishY[10] = {305, 300, 365, 350, 365, 420, 407, 447, 472, 467};
    for (int k = 0; k < 10; ++k) {
        eng::Node* fish = stage.child(fishTag(k));
        ASSERT_NE(fish, nullptr) << k;
        const float halfHeight = fish->getChildren()[0]->getContentSize().height * fish->getScale() / 2;
        // Half the picture's height, scaled like the fish, must fit between its centre and the
        // visible bottom.
        EXPECT_GE(fish->getPositionY() - halfHeight, o.y - 0.01f) << "fish " << k;
        for (int j = 0; j < 10; ++j)
            if (fishY[j] > fishY[k]) { EXPECT_LT(stage.child(fishTag(j))->getPositionY(), fish->getPositionY()) << j << k; }
    }
    // Fish 1 heads the top row: where the layout puts it.
    EXPECT_NEAR(stage.child(fishTag(1))->getPositionY(), o.y + stage.visibleSize().height - 300 + 66 - 10, 0.01);
}

TEST(LayoutSpots, KnownSpotsOnTheDesignScreen) {
    QuizStage stage(kGrade1Drill1);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.toFrame(200));
    // Rounds to hundredths, so that float positions can be compared for equality with the written
    // numbers.
    auto at = [](eng::Node* n) { return std::make_pair(std::round(n->getPositionX() * 100) / 100, std::round(n->getPositionY() * 100) / 100); };
    EXPECT_EQ(at(stage.childShowing("back2.png")), std::make_pair(160.f, 240.f));
    EXPECT_EQ(at(stage.childShowing("timeback.png")), std::make_pair(160.f, 435.f));
    // Unlike the Layout test, these are plain numbers, so a mistake made in both the layout and
    // the formula there would still show. Fish 8: 55 * 0.8 = 44 and 480 - 472 + 66 - 10 = 64.
    EXPECT_EQ(at(stage.child(fishTag(0))), std::make_pair(61.6f, 231.f));
    EXPECT_EQ(at(stage.child(fishTag(8))), std::make_pair(44.f, 64.f));
}

TEST(LayoutSpots, NarrowScreenFishFourRestsAt218) {
    QuizStage stage(kGrade1Drill1, {1080, 2340});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.toFrame(200));
    // 1080x2340 shows 480 * 1080 / 2340 = 221.54 points of the 320 in width, so (320 - 221.54) / 2
    // = 49.23 are cut off at each side. Fish 4 then rests at 49.23 + 270 * 0.7 - 20 = 218.23.
    EXPECT_NEAR(stage.visibleOrigin().x, 49.23, 0.01);
    EXPECT_NEAR(stage.child(fishTag(4))->getPositionX(), 218.23, 0.01);
}

// ---------------------------------------------------------------- leaving at any moment

struct LeaveCase {
    // A moment at which something of the quiz is still under way, and the button that leaves from
    // there: the back button during play, close on the result.
    const char* name;
    int presetCleared;                       // questions 1..n cleared before the start
    std::function<void(QuizStage&)> reach;   // brings the quiz to the moment
    const char* button;
};

class Leave : public ::testing::TestWithParam<LeaveCase> {};

// Walks the whole tree below a node. The path of type names in the message tells which node still
// has an action or an update running.
void allStill(eng::Node* node, const std::string& path) {
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << path;
    EXPECT_FALSE(node->isUpdateScheduled()) << path;
    for (eng::Node* c : node->getChildren()) allStill(c, path + "/" + c->getTypeName());
}

// Leaves at the given moment, lets the drill menu run for five seconds and then looks from two
// sides: at the quiz object for timers and actions still set, and at the session's events for
// sounds, log lines and host calls.
TEST_P(Leave, LeavesNothingRunningIntoTheNextScene) {
    // The guide is not preset, so the balloon is on stage and a tap on a fish also schedules its
    // removal. That makes guideDelete one of the callbacks that has to be dropped.
    QuizStage stage("set selectedGrade 1\nset selectedDrill 1\n" + clearedPresets(1, 1, GetParam().presetCleared));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    GetParam().reach(stage);
    // The reference keeps the quiz alive after its scene has been replaced. Without it the checks
    // below could read an object that is gone.
    eng::RefPtr<DetailScene> quiz(stage.quiz());
    ASSERT_TRUE(stage.tapPicture(GetParam().button));
    const unsigned long left = stage.session->frame();
    // Longer than the delays in play here, of which the 2.5 s after a miss is the longest, so a
    // callback left behind would have fired by now.
    ASSERT_TRUE(stage.frames(300));
    EXPECT_EQ(stage.events("scene").back().name, "MenuScene");

    EXPECT_FALSE(quiz->isRunning());
    allStill(quiz.get(), "quiz");
    // Looked at as well as the events, because a callback that is still scheduled but paused would
    // make no sound.
    for (auto fn : {&DetailScene::goNext, &DetailScene::goal, &DetailScene::catAnimation, &DetailScene::deleteData,
                    &DetailScene::guideDelete})
        EXPECT_FALSE(quiz->isScheduled(fn));

    // Nothing of the quiz is heard or logged once it is left.
    const std::vector<std::string> quizLines = {"fishTmp", "cuTime", "text:", "clear10", "collect", "touch back"};
    // The frame of leaving is excluded, since the press and things already under way may log in
    // it. The host calls below include it: hiding the centre advertisement belongs to leaving, and
    // showing it is wrong even in that frame.
    for (const auto& e : stage.eventsSince(left + 1, "log"))
        for (const auto& l : quizLines) EXPECT_NE(e.name.rfind(l, 0), 0u) << e.name;
    const std::vector<std::string> quizSounds = {"ring.mp3", "fish_arrival.mp3", "bad_answer.mp3", "CatGrowlEating_42.mp3",
                                                 "achieve-score_announcement.mp3", "Cat_Reeaarrr_1.mp3"};
    for (const auto& e : stage.eventsSince(left + 1, "sound"))
        for (const auto& s : quizSounds) EXPECT_NE(e.name, s);
    for (const auto& e : stage.eventsSince(left, "host"))
        if (e.name == "showCenterAd") { EXPECT_FALSE(e.args[0].get<bool>()) << "no centre advertisement after leaving"; }
}

// The first moment, frame 30, falls after the first fish at 22 while others are still to come. At
// 760 the tenth bell has rung and the move to the next question is pending. At 80 frames the
// result of a fully cleared drill has been up for about 20.
INSTANTIATE_TEST_SUITE_P(
    Moments, Leave,
    ::testing::Values(
        LeaveCase{"midFish", 0, [](QuizStage& s) { s.toFrame(30); }, "btn_back.png"},
        LeaveCase{"midJump", 0,
                  [](QuizStage& s) {
                      // 20 frames into the one-second jump, with the balloon's removal at 30
                      // frames still pending.
                      s.toFrame(100);
                      s.tapText(s.quiz()->getReading().front());
                      s.frames(20);
                  },
                  "btn_back.png"},
        LeaveCase{"catEating", 0,
                  [](QuizStage& s) {
                      // 125 frames after the clear lies between the meal at 120 and the next
                      // question at 150, so the cat is caught eating.
                      s.answerRight(1, 1);
                      s.frames(125);
                  },
                  "btn_back.png"},
        LeaveCase{"timeOverPending", 0, [](QuizStage& s) { s.frames(760); }, "btn_back.png"},
        LeaveCase{"resultDue", 9,
                  [](QuizStage& s) {
                      // Question 10 is the only one left: skip it and leave while the result is due.
                      s.toFrame(95);
                      // The move takes 30 frames and the result another 60, so at 40 the result is
                      // scheduled but not yet shown.
                      s.tapPicture("btn_skip.png");
                      s.frames(40);
                  },
                  "btn_back.png"},
        LeaveCase{"resultShown", 10, [](QuizStage& s) { s.frames(80); }, "btn_close2.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// Buttons keep the layout's spots where those are visible, and are moved just inside the
// visible strip where the design's x would cut them at the left edge.
class ButtonsVisible : public ::testing::TestWithParam<Screen> {};

// Started fully cleared, so the result is up after 70 frames with its two buttons and the score
// cat, while the back button of the play is still on stage to be measured too.
TEST_P(ButtonsVisible, BackCloseOneMoreAndTheScoreCatLieInsideTheVisibleStrip) {
    QuizStage stage(kGrade1Drill1 + clearedPresets(1, 1, 10), GetParam());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.frames(70));
    const eng::Vec2 o = stage.visibleOrigin();
    const eng::Size v = stage.visibleSize();
    std::vector<std::pair<std::string, eng::Node*>> nodes;
    for (eng::Node* menu : stage.quiz()->getChildren())
        for (eng::Node* item : menu->getChildren())
            if (auto* b = dynamic_cast<eng::ImageMenuItem*>(item))
                if (b->getNormalImageName() == "btn_back.png" || b->getNormalImageName() == "btn_close2.png" ||
                    b->getNormalImageName() == "btn_onemore.png")
                    nodes.emplace_back(b->getNormalImageName(), b);
    nodes.emplace_back("score cat", stage.child(302));
    // Three buttons and the cat. A renamed picture would otherwise leave its button out of the
    // checks below.
    ASSERT_EQ(nodes.size(), 4u);
    for (const auto& [name, node] : nodes) {
        // Half the width as drawn, so both edges of the picture are held against the visible strip
        // and not just its centre.
        const float half = node->getContentSize().width * node->getScaleX() / 2;
        EXPECT_GE(node->getPositionX() - half, o.x - 0.01f) << name;
        EXPECT_LE(node->getPositionX() + half, o.x + v.width + 0.01f) << name;
    }
    if (GetParam().width == 640) {
        const float off = 44.f;
        for (const auto& [name, node] : nodes) {
            const float w = node->getContentSize().width;
            if (name == "btn_back.png") { EXPECT_FLOAT_EQ(node->getPositionX(), w / 2); }
            if (name == "btn_close2.png") { EXPECT_FLOAT_EQ(node->getPositionX(), 160 - 50); }
            if (name == "btn_onemore.png") { EXPECT_FLOAT_EQ(node->getPositionX(), 160 + 55); }
            // The design's x (60) would cut the cat's left edge: it stands just inside it.
            if (name == "score cat") { EXPECT_FLOAT_EQ(node->getPositionX(), std::max(60.f, w / 2)); }
            // Both result buttons stand at 240 - 190 + 88 = 138 on the design screen, where the
            // visible bottom is 0. The same 138 is required above the visible bottom of the other
            // screens further down.
            if (name != "btn_back.png" && name != "score cat") { EXPECT_FLOAT_EQ(node->getPositionY(), 240 - 190 + 2 * off); }
        }
    }

    // Close and one-more: side by side, apart, centred on the visible area (the design
    // screen's pair lies 2.5 points right of its middle), and as high above the visible
    // bottom, where the score cat stands, as on the design screen.
    eng::ImageMenuItem* close = imageButton(stage.quiz(), "btn_close2.png");
    eng::ImageMenuItem* oneMore = imageButton(stage.quiz(), "btn_onemore.png");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(oneMore, nullptr);
    const eng::Rect c = worldBox(close), m = worldBox(oneMore);
    EXPECT_FALSE(overlap(c, m));
    EXPECT_LT(c.getMaxX(), m.getMinX());
    // The tolerance takes in the design screen's own offset: centres at 110 and 215 have their
    // middle at 162.5, against 160 for the screen.
    EXPECT_NEAR((c.getMinX() + m.getMaxX()) / 2, o.x + v.width / 2, 2.5f + 0.01f);
    EXPECT_FLOAT_EQ(c.getMidY(), m.getMidY());
    EXPECT_NEAR(c.getMidY() - o.y, 240 - 190 + 2 * 44.f, 0.01f);
    EXPECT_NEAR(worldBox(stage.child(302)).getMinY(), o.y, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Screens, ButtonsVisible,
                         ::testing::Values(Screen{640, 960}, Screen{1080, 1920}, Screen{1080, 2340}, Screen{1536, 2048}),
                         [](const auto& info) { return screenName(info.param); });

// A right fish tapped while it still swims in leaves its path and lands in the cat's mouth.
TEST(CaughtFish, JumpsToTheCatEvenWhileSwimmingIn) {
    // At question frame 60 the fish are still moving to their spots. The tapped one has to give up
    // that movement, or the two would pull at it together and it would miss the cat.
    for (const Screen screen : {Screen{640, 960}, Screen{1080, 2340}}) {
        QuizStage stage(kGrade1Drill1, screen);
        ASSERT_TRUE(stage.ok) << stage.session->error();
        ASSERT_TRUE(stage.toFrame(60));
        const std::string first = stage.quiz()->getReading().front();
        int tag = -1;
        // choiceIndex turns the fish's spot into the index of its kana for this question's order.
        // The tag is noted before the tap, to follow that one fish to the cat.
        for (int k = 0; k < 10; ++k)
            if (stage.quiz()->getChoices()[static_cast<size_t>(quiz::choiceIndex(stage.quiz()->getOrderRow(), k))] == first) tag = 1000 + k;
        ASSERT_GE(tag, 1000);
        ASSERT_TRUE(stage.tapText(first));
        // The jump lasts one second. One more frame makes sure that the landing position is final.
        ASSERT_TRUE(stage.frames(61));
        const auto logged = stage.events("log");
        int j = -1;
        // The landing height has a random part, which the quiz logs. The test reads it back so
        // that height and drawing order can be compared exactly.
        for (const auto& e : logged)
            if (e.name.rfind("random:", 0) == 0) j = std::stoi(e.name.substr(7));
        ASSERT_GE(j, 0);
        const eng::Vec2 o = stage.visibleOrigin();
        const eng::Size v = stage.visibleSize();
        const bool narrow = v.width < 250.f;
        eng::Node* fish = stage.child(tag);
        ASSERT_NE(fish, nullptr);
        // The random shift across is not read back, so x is only held to a range of 60 points from
        // the base.
        const float baseX = o.x + (narrow ? 60.f : 95.f);
        EXPECT_GE(fish->getPositionX(), baseX - 0.01f) << screenName(screen);
        EXPECT_LT(fish->getPositionX(), baseX + 60.f) << screenName(screen);
        EXPECT_NEAR(fish->getPositionY(), v.height / 2 + (narrow ? 90.f : 110.f) + j + 44.f, 0.01) << screenName(screen);
        // The lower a fish lands, the further in front it is drawn: j = 0 gives 300, j = 10 gives
        // 290.
        EXPECT_EQ(fish->getLocalZOrder(), 300 - j);
    }
}

// A caught fish flies to the cat for a second, drawn over the free fish. A tap on it goes to
// the free fish lying under it, never to the flying one (which would count as a miss).
TEST(CaughtFish, TakesNoTouchesOnItsWayToTheCat) {
    // Puts a free fish exactly under a flying one and taps there. The flying fish is drawn on top,
    // so the drawing order alone would give it the tap.
    for (const Screen screen : {Screen{640, 960}, Screen{1536, 2048}}) {
        // Question 5 of drill 1 is a word of two kana.
        QuizStage stage(std::string(kGrade1Drill1) + clearedPresets(1, 1, 4), screen);
        ASSERT_TRUE(stage.ok) << stage.session->error();
        ASSERT_TRUE(stage.toFrame(170));   // every fish at rest
        const auto& reading = stage.quiz()->getReading();
        ASSERT_GE(reading.size(), 2u);
        // Finds the tag of a fish carrying the given kana and leaves out the caught one, so a
        // reading that repeats its kana would not return the flying fish. It gives -1 when there
        // is none.
        auto fishCarrying = [&](const std::string& c, int except) {
            for (int k = 0; k < 10; ++k)
                if (1000 + k != except &&
                    stage.quiz()->getChoices()[static_cast<size_t>(quiz::choiceIndex(stage.quiz()->getOrderRow(), k))] == c)
                    return 1000 + k;
            return -1;
        };
        ASSERT_TRUE(stage.tapText(reading[0]));
        const auto tapped = stage.events("log");
        // A "cuNum " line names the fish that took a tap. The last one belongs to the tap just
        // made.
        int caught = -1;
        for (const auto& e : tapped)
            if (e.name.rfind("cuNum ", 0) == 0) caught = std::stoi(e.name.substr(6));
        ASSERT_GE(caught, 1000);
        // A quarter of the way through the jump, so the fish is clearly in flight when the second
        // tap comes.
        ASSERT_TRUE(stage.frames(15));
        // The next kana's fish moved right under the flying one.
        const int next = fishCarrying(reading[1], caught);
        ASSERT_GE(next, 1000);
        eng::Node* flying = stage.child(caught);
        eng::Node* under = stage.child(next);
        // A fish that still had an action running would be moved away from the spot it is given
        // here.
        under->stopAllActions();
        under->setPosition(flying->getPosition());
        ASSERT_GT(flying->getLocalZOrder(), under->getLocalZOrder()) << "the flying fish is drawn on top";
        const unsigned long frame = stage.session->frame();
        ASSERT_TRUE(stage.tapAt(flying->convertToWorldSpace(eng::Vec2::ZERO)));
        std::vector<std::string> taps;
        for (const auto& e : stage.eventsSince(frame, "log"))
            if (e.name.rfind("cuNum ", 0) == 0) taps.push_back(e.name);
        // Exactly one fish may answer, and it must be the lower one. Comparing the list also
        // catches a tap that reaches both.
        EXPECT_EQ(taps, std::vector<std::string>{"cuNum " + std::to_string(next)}) << screenName(screen);
        EXPECT_EQ(stage.count("sound", "bad_answer.mp3"), 0u) << screenName(screen);
    }
}

// While the result is shown only close and one-more answer: taps on the skip button, the
// back button and the fish reach nothing, also at the edge of a narrow screen.
TEST(ResultScreen, TakesEveryTapButItsTwoButtons) {
    // The narrow screen is included because its visible edges lie elsewhere: a tap guard laid out
    // for the design screen alone could leave a strip open.
    for (const Screen screen : {Screen{640, 960}, Screen{1080, 2340}}) {
        QuizStage stage(kGrade1Drill1 + clearedPresets(1, 1, 9), screen);
        ASSERT_TRUE(stage.ok) << stage.session->error();
        ASSERT_TRUE(stage.toFrame(95));
        ASSERT_TRUE(stage.tapPicture("btn_skip.png"));
        ASSERT_TRUE(stage.frames(31 + 62));
        ASSERT_EQ(stage.count("sound", "achieve-score_announcement.mp3"), 1u);
        // The result's cover logs "touch back" for a tap it takes. The count before the four taps
        // is the base for the + 4 below.
        const size_t touches = stage.count("log", "touch back");
        const eng::Vec2 o = stage.visibleOrigin();
        const eng::Size v = stage.visibleSize();
        // Near the bottom right, where the skip button is, the top right, the top left, where the
        // back button is, and the lower middle.
        for (const eng::Vec2 p : {eng::Vec2(o.x + v.width - 3, o.y + 20), eng::Vec2(o.x + v.width - 3, o.y + v.height - 20),
                                  eng::Vec2(o.x + 3, o.y + v.height - 20), eng::Vec2(o.x + v.width / 2, o.y + 40)})
            ASSERT_TRUE(stage.tapAt(p));
        // Three seconds, so that a skip, a miss or a scene change started by one of the taps would
        // have shown itself.
        ASSERT_TRUE(stage.frames(180));
        EXPECT_EQ(stage.count("log", "touch back"), touches + 4) << screenName(screen);
        EXPECT_EQ(stage.count("sound", "achieve-score_announcement.mp3"), 1u) << "no second result";
        EXPECT_EQ(stage.count("log", "clear10"), 1u);
        EXPECT_EQ(stage.events("scene").size(), 1u) << "still the quiz";
    }
}

// Drill 1 of grade 1, question by question (question q reads record q(11 - q)).
constexpr const char* kMixedDrill =
    "q9 = \"日,ひ,へひふほはびとぴにこ,day\";\n"            // 2: playable
    "q8 = \"本,,みめむもつまとどてち,book\";\n"              // 3: empty reading
    "q7 = \"本,もと,みめむもつまとど,book\";\n"              // 4: nine choices
    "q6 = \"本,もと,みめむもつまどてちおと,book\";\n"        // 5: と only eleventh
    "q5 = \"日,ひ,へひふほはびとぴにこ,day\";\n"
    "q4 = \"日,ひ,へひふほはびとぴにこ,day\";\n"
    "q3 = \"日,ひ,へひふほはびとぴにこ,day\";\n"
    "q2 = \"日,ひ,へひふほはびとぴにこ,day\";\n"
    "q1 = \"日,ひ,へひふほはびとぴにこ,day\";\n";          // 1 (q10) is missing

// Question files are read once per process: a fixture only counts when the process read it
// first (ctest runs every case in a process of its own).
bool fixtureInUse(const char* key, const char* value) {
    // DataString hands back the given nullptr when the key is absent. A null value therefore asks
    // for the key to be missing, which is how a fixture without q10 or q11 is recognised.
    const char* have = DataString(key, 1, nullptr);
    return value ? (have && std::string(have) == value) : have == nullptr;
}
// A macro and not a function, because GTEST_SKIP returns from the function it stands in, and that
// has to be the test body.
#define SKIP_UNLESS_FIXTURE(key, value) \
    if (!fixtureInUse(key, value)) GTEST_SKIP() << "this process read another grade 1 question file; run each case alone"

// Counts the log lines that begin with the prefix. rfind with position 0 looks at the start only,
// and each match adds 1.
size_t linesStartingWith(const QuizStage& stage, const std::string& prefix) {
    size_t n = 0;
    for (const auto& e : stage.events("log")) n += e.name.rfind(prefix, 0) == 0;
    return n;
}

// The drill has gaps at its start and in its middle. The quiz must begin at question 2 and, once
// that is cleared, go to 6 in a single move.
TEST(UnplayableRecords, ArePassedOverLikeSkipsWithOneLineEach) {
    // Made before the stage and so destroyed after it, which keeps the question file in place as
    // long as the quiz runs.
    QuestionOneResources fixture(kMixedDrill);
    QuizStage stage(kGrade1Drill1, {640, 960}, "", fixture.root.string());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    SKIP_UNLESS_FIXTURE("q10", nullptr);
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 2);
    EXPECT_EQ(stage.quiz()->getCounterLabel()->getString(), "2/10");
    // The space after the number keeps question 1 from also matching question 10.
    EXPECT_EQ(linesStartingWith(stage, "question not playable: grade 1 drill 1 question 1 "), 1u);
    ASSERT_TRUE(stage.answerRight(1, 1));
    ASSERT_TRUE(stage.frames(150));
    // Three records passed over take no longer than one normal move: the same 150 frames are
    // enough.
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 6);
    for (int q : {3, 4, 5})
        EXPECT_EQ(linesStartingWith(stage, eng::format("question not playable: grade 1 drill 1 question %d ", q)), 1u) << q;
    for (int q = 6; q <= 10; ++q) {
        ASSERT_EQ(stage.quiz()->getQuestionNo(), q);
        ASSERT_TRUE(stage.answerRight(1, 1));
        ASSERT_TRUE(stage.frames(150));
    }
    ASSERT_TRUE(stage.frames(62));
    // A passed-over question counts as not cleared, so it stays open. Questions 2 and 6 to 10 make
    // six, which is below the 8 needed for stamp 2.
    for (int q : {1, 3, 4, 5}) EXPECT_EQ(stage.key(questionKey(1, 1, q)), 0) << q;
    EXPECT_EQ(stage.key(stampKey(1, 1)), 1) << "six of ten cleared";
}

// Drill 2 starts at record q11 and the fixture ends at q10, so its ten questions are all missing.
// The quiz must not show a result for them, as that would store a stamp.
TEST(UnplayableRecords, ADrillWithNothingToPlayGoesBackToTheDrillMenuWithoutAStamp) {
    QuestionOneResources fixture(kMixedDrill);
    QuizStage stage("set selectedGrade 1\nset selectedDrill 2\nset guide 1\n", {640, 960}, "", fixture.root.string());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    SKIP_UNLESS_FIXTURE("q11", nullptr);
    ASSERT_TRUE(stage.frames(60));
    EXPECT_EQ(stage.events("scene").back().name, "MenuScene");
    EXPECT_EQ(stage.key(stampKey(1, 2)), 0);
    EXPECT_EQ(linesStartingWith(stage, "question not playable: grade 1 drill 2"), 10u);
    EXPECT_EQ(stage.count("log", "no playable question in grade 1 drill 2"), 1u);
    EXPECT_EQ(stage.count("sound", "bgm_3.mp3"), 0u);
    // The drill menu may play music of its own, so the quiz's track is ruled out by name instead
    // of expecting no music at all.
    for (const auto& e : stage.events("music")) EXPECT_NE(e.name, "bgm_3.mp3");
}

// Tapping the same fish again counts when the reading repeats its character.
struct RepeatCase {
    const char* name;
    // Used both to write the fixture and to recognise it, so the two cannot differ. The fields are
    // the word, its reading, the ten choices and the meaning.
    const char* record;     // question 1 of drill 1
    int clearFlag;          // after tapping the fish of the first character twice
    size_t misses;
};

class SameFishTwice : public ::testing::TestWithParam<RepeatCase> {};

// Tag of the fish the last answered tap went to.
int caughtTag(const QuizStage& stage) {
    // Returns the last tag logged, or -1 when no fish has taken a tap so far.
    int tag = -1;
    for (const auto& e : stage.events("log"))
        if (e.name.rfind("cuNum ", 0) == 0) tag = std::stoi(e.name.substr(6));
    return tag;
}

// The first kana is tapped three times: once to catch the fish, once in flight, where nothing may
// happen, and once by the cat. For もも the third tap is the second も and clears the question; for
// もと it comes where と is due and is a miss.
TEST_P(SameFishTwice, CountsAgainOnlyForARepeatedCharacter) {
    // kMixedDrill has no q10 line, so the record put in front of it becomes question 1 without a
    // duplicate key.
    QuestionOneResources fixture(std::string("q10 = \"") + GetParam().record + "\";\n" + kMixedDrill);
    QuizStage stage(kGrade1Drill1, {640, 960}, "", fixture.root.string());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    SKIP_UNLESS_FIXTURE("q10", GetParam().record);
    ASSERT_TRUE(stage.toFrame(100));
    const std::string first = stage.quiz()->getReading().front();
    ASSERT_TRUE(stage.tapText(first));
    // While it flies to the cat the fish takes no tap; by the cat it takes one again.
    ASSERT_TRUE(stage.tapText(first));
    // Two taps have been made but the tag must be logged once. A second line would mean that the
    // flying fish had used up the second も.
    EXPECT_EQ(stage.count("log", "cuNum " + std::to_string(caughtTag(stage))), 1u) << "the flying fish took a tap";
    EXPECT_EQ(stage.count("sound", "bad_answer.mp3"), 0u);
    ASSERT_TRUE(stage.frames(61));
    ASSERT_TRUE(stage.tapText(first));
    EXPECT_EQ(stage.key(questionKey(1, 1, 1)), GetParam().clearFlag);
    EXPECT_EQ(stage.count("sound", "bad_answer.mp3"), GetParam().misses);
}

// The pair differs in whether the reading repeats its first kana, so together they show that the
// second tap is judged by the reading and not by the fish.
INSTANTIATE_TEST_SUITE_P(Readings, SameFishTwice,
                         ::testing::Values(RepeatCase{"repeated", "桃,もも,みめむもつまとどてち,peach", 1, 0},
                                           RepeatCase{"notRepeated", "本,もと,みめむもつまとどてち,book", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A kana the reading needs again, after another one (しんりん): its caught fish lies on top of
// the pile at the cat's mouth, whichever fish falls on it later, so the child can tap it again.
TEST(CaughtFish, OneStillNeededLiesOnTopOfThePile) {
    // The choices hold ん once while the reading needs it second and fourth, so the same caught
    // fish has to be tapped twice, with り falling on the pile in between.
    QuestionOneResources fixture(std::string("q10 = \"森林,しんりん,しんりあいうえおかき,forest\";\n") + kMixedDrill);
    QuizStage stage(kGrade1Drill1, {640, 960}, "", fixture.root.string());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    SKIP_UNLESS_FIXTURE("q10", "森林,しんりん,しんりあいうえおかき,forest");
    ASSERT_TRUE(stage.toFrame(170));
    ASSERT_TRUE(stage.tapText("し"));
    // 70 frames let the one-second jump end. A fish still in flight would take no tap and would
    // not yet lie in the pile.
    ASSERT_TRUE(stage.frames(70));
    ASSERT_TRUE(stage.tapText("ん"));
    const int n = caughtTag(stage);
    ASSERT_TRUE(stage.frames(70));
    ASSERT_TRUE(stage.tapText("り"));
    const int r = caughtTag(stage);
    ASSERT_TRUE(stage.frames(70));
    eng::Node* nFish = stage.child(n);
    eng::Node* rFish = stage.child(r);
    // The り landed later, and by landing height alone either could be in front. The ん is still
    // needed, and that must decide.
    EXPECT_GT(nFish->getLocalZOrder(), rFish->getLocalZOrder());
    // The り fallen right over the ん: a tap there still reaches the ん.
    rFish->setPosition(nFish->getPosition());
    ASSERT_TRUE(stage.tapAt(nFish->convertToWorldSpace(eng::Vec2::ZERO)));
    // The tap went to the ん although the り covers the same spot. It is the fourth kana, so the
    // question is saved by it.
    EXPECT_EQ(caughtTag(stage), n);
    EXPECT_EQ(stage.key(questionKey(1, 1, 1)), 1);
    EXPECT_EQ(stage.count("sound", "bad_answer.mp3"), 0u);
}

// A one-character reading is cleared by its first tap even while fish still come; the next
// question gets all ten fish again.
TEST(ShortReading, ClearsWhileFishStillComeAndTheNextQuestionGetsTenFish) {
    QuestionOneResources fixture(kMixedDrill);
    // q10 is missing from the fixture, so the drill begins at question 2, whose reading is the
    // single kana ひ.
    QuizStage stage("set selectedGrade 1\nset selectedDrill 1\nset guide 1\nset question1_1_1_is_clear 2\n", {640, 960},
                    "", fixture.root.string());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    SKIP_UNLESS_FIXTURE("q10", nullptr);
    ASSERT_EQ(stage.quiz()->getQuestionNo(), 2);
    // Tap ひ as soon as its fish is made.
    while (stage.quiz()->getFrameCount() <= 40 && !stage.session->run("tap-text ひ")) ASSERT_TRUE(stage.frames(1));
    // The first fish comes at frame 22 and the loop tries the tap frame by frame, so the clear
    // happens while fish are still being made. Later than this the test would no longer meet that
    // moment.
    ASSERT_LE(stage.quiz()->getFrameCount(), 42);
    EXPECT_EQ(stage.key(questionKey(1, 1, 2)), 1);
    // 150 frames to reach the next playable question, then 60 in which its ten fish are made.
    ASSERT_TRUE(stage.frames(150 + 60));
    ASSERT_EQ(stage.quiz()->getQuestionNo(), 6);
    // A single tenth fish over both questions shows two things: the cleared question stopped
    // making fish before its tenth, and the new one counted from the start again.
    EXPECT_EQ(stage.count("log", "fishTmp 10"), 1u) << "ten fish for the next question";
    for (int k = 0; k < 10; ++k) EXPECT_TRUE(stage.child(1000 + k)->isVisible()) << k;
}

} // namespace
} // namespace yomineko::test
