// Days of play through the QA driver: misses remembered, the review button's due count day
// by day, the review drill's words and order, boxes moving up and back, what the review's
// result leaves alone, a review clear saving no stamp, deleting records, gentle mode.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QuizStage.h"
#include "engine/platform/Calendar.h"
#include "engine/platform/UserStore.h"
#include "game/common/SaveData.h"
#include "game/review/ReviewRecords.h"
#include "tests/support/TestSupport.h"
#include "game/content/LocalizedString.h"
#include "hosts/headless/QaSession.h"

namespace yomineko::test {
namespace {

// Presets and expectations count from this day: a box-1 card entered on kMonday - 1 falls due
// exactly on kMonday.
constexpr int kMonday = eng::Calendar::kDefaultDay;   // the QA driver's default day

// Builds the store key of one field of a remembered word, such as review1_1_2_box for grade 1,
// drill 1, question 2. The tests read and write the store by these keys directly, so they must
// stay the same as the ones the game saves under.
std::string card(int g, int d, int q, const char* part) { return eng::format("review%d_%d_%d_%s", g, d, q, part); }

// Sets a remembered miss in box `box` since `boxDay`.
std::string cardPreset(int g, int d, int q, int box, int boxDay) {
    // All four fields are written together, with one miss and the same day for the miss and the
    // box. The closing newline lets presets be joined one after another, and with further commands
    // behind them.
    return eng::format("set %s 1; set %s %d; set %s %d; set %s %d\n", card(g, d, q, "misses").c_str(),
                       card(g, d, q, "lastmiss").c_str(), boxDay, card(g, d, q, "box").c_str(), box,
                       card(g, d, q, "boxday").c_str(), boxDay);
}

// The review button of the running drill menu (its tag is the due count), or null.
const nlohmann::json* findPicture(const nlohmann::json& node, const std::string& picture) {
    // Depth first, the node itself before its children, so the first match in tree order wins. The
    // result points into the tree passed in and is good only as long as that tree lives.
    if (node.value("type", "") == "ImageMenuItem" && node["picture"].is_string() && node["picture"] == picture)
        return &node;
    for (const auto& c : node["children"])
        if (const auto* f = findPicture(c, picture)) return f;
    return nullptr;
}

// Plays a child's days on one QuizStage, whose session and store last from one day to the next.
// The helpers return false as soon as a step fails, so a test wraps them in ASSERT_TRUE to stop
// there.
class Days {
public:
    // The guide setting is put behind the presets as a command of its own, so non-empty presets
    // must end with a newline.
    explicit Days(const std::string& presets) : stage(presets + "set guide 1\n") {}
    QuizStage stage;

    bool run(const std::string& s) { return stage.run(s); }
    // Back to the drill menu of grade 1 the way a child goes: home, then the grade.
    bool toMenu() {
        // Takes one back tap if a quiz is running, and a second only if the home screen's grade
        // button is not in sight yet. From a quiz that is two taps, from the drill menu one.
        // Because the menu is always entered anew from home, its button shows the count for the
        // day and store as they are now.
        if (stage.quiz() && !run("tap-picture btn_back.png; wait 1")) return false;
        if (!findPicture(stage.session->tree(), "menu1.png") && !run("tap-picture btn_back.png; wait 1")) return false;
        return run("tap-picture menu1.png; wait 1");
    }
    // Gives -1 when there is no review button, so an expected 0 also proves that the button is
    // there.
    int dueOnButton() {
        // The tree is kept in a local because the button found points into it.
        const auto tree = stage.session->tree();
        const auto* button = findPicture(tree, "btn_review.png");
        return button ? (*button)["tag"].get<int>() : -1;
    }
    // Taps a wrong choice from frame 100 on, then runs 160 frames, which carry the stage past the
    // miss to the next question.
    bool missCurrent() {
        if (!stage.toFrame(100)) return false;
        return stage.tapText(stage.wrongChoice()) && stage.frames(160);
    }
    // The reading is looked up from the numbers passed in, not from the stage, so they must name
    // the question on show. In a review that is the word at the current place in the list, not the
    // question number.
    bool clearCurrent(int grade, int drill, int question) {
        if (!stage.toFrame(100)) return false;
        // A child's pace: each caught fish has its second to fly to the cat.
        for (const auto& c : QuizStage::readingOf(grade, drill, question))
            if (!stage.tapText(c) || !stage.frames(70)) return false;
        return stage.frames(160);
    }
};

TEST(ReviewDays, MissesComeBackTheNextDayThenLessAndLessOften) {
    Days days("set selectedGrade 1; set selectedDrill 1\n");
    ASSERT_TRUE(days.stage.ok) << days.stage.session->error();
    ASSERT_FALSE(days.stage.quiz()->isReview());

    // Monday: question 1 missed by a wrong fish, question 2 by the last bell, question 3 skipped.
    ASSERT_TRUE(days.missCurrent());
    ASSERT_EQ(days.stage.quiz()->getQuestionNo(), 2);
    // Nothing is tapped during these 860 frames, so question 2 runs through its whole time and the
    // stage moves on to question 3.
    ASSERT_TRUE(days.stage.frames(100 + 11 * 60 + 100));
    ASSERT_EQ(days.stage.quiz()->getQuestionNo(), 3) << "the time ran out";
    ASSERT_TRUE(days.stage.toFrame(100));
    ASSERT_TRUE(days.stage.tapPicture("btn_skip.png"));
    ASSERT_TRUE(days.stage.frames(60));
    // A wrong tap and a timeout must leave the same card: one miss, box 1, both days set to the
    // day of play.
    for (int q : {1, 2}) {
        EXPECT_EQ(days.stage.key(card(1, 1, q, "box")), 1) << q;
        EXPECT_EQ(days.stage.key(card(1, 1, q, "misses")), 1) << q;
        EXPECT_EQ(days.stage.key(card(1, 1, q, "lastmiss")), kMonday) << q;
        EXPECT_EQ(days.stage.key(card(1, 1, q, "boxday")), kMonday) << q;
    }
    EXPECT_EQ(days.stage.key(card(1, 1, 3, "box")), 0) << "a skip is not a miss";
    EXPECT_EQ(days.stage.key(card(1, 1, 3, "misses")), 0);

    ASSERT_TRUE(days.toMenu());
    EXPECT_EQ(days.dueOnButton(), 0) << "nothing due on the day of the miss";

    // Tuesday: both wait in the review. The first is cleared, the second missed again.
    ASSERT_TRUE(days.run("days 1"));
    // Entering the menu again is what brings the new day's count onto the button.
    ASSERT_TRUE(days.toMenu());
    EXPECT_EQ(days.dueOnButton(), 2);
    ASSERT_TRUE(days.run("tap-picture btn_review.png; wait 1"));
    ASSERT_NE(days.stage.quiz(), nullptr);
    ASSERT_TRUE(days.stage.quiz()->isReview());
    // Both cards are in box 1 from Monday and so due on Tuesday itself: 0 days overdue, a tie that
    // falls back to drill order.
    const std::vector<review::DueWord> both = {{1, 1, 0}, {1, 2, 0}};
    EXPECT_EQ(days.stage.quiz()->getReviewWords(), both);
    EXPECT_EQ(days.stage.quiz()->getCounterLabel()->getString(), "1/2");
    EXPECT_EQ(days.stage.key("reviewPlay"), 0) << "the hand-over is consumed";
    ASSERT_TRUE(days.clearCurrent(1, 1, 1));
    EXPECT_EQ(days.stage.quiz()->getCounterLabel()->getString(), "2/2");
    ASSERT_TRUE(days.missCurrent());
    // The clear moves question 1 to box 2 and restarts its wait from Tuesday, so it is next due on
    // Thursday, kMonday + 3.
    EXPECT_EQ(days.stage.key(card(1, 1, 1, "box")), 2);
    EXPECT_EQ(days.stage.key(card(1, 1, 1, "boxday")), kMonday + 1);
    EXPECT_EQ(days.stage.key(questionKey(1, 1, 1)), 1) << "cleared in the review, cleared in its drill";
    // The second miss adds to the count but leaves question 2 in box 1, due again on Wednesday.
    EXPECT_EQ(days.stage.key(card(1, 1, 2, "box")), 1);
    EXPECT_EQ(days.stage.key(card(1, 1, 2, "misses")), 2);
    EXPECT_EQ(days.stage.key(stampKey(1, 1)), 0) << "an unfinished drill gets no stamp from a review";

    // Wednesday: only the word missed again (box 1); Thursday the other too (box 2, two days);
    // on Friday both, most overdue first.
    const struct {
        // Days after kMonday. Nothing is answered between the rows, so the count can only grow as
        // waits run out.
        int day;
        int due;
    } week[] = {{2, 1}, {3, 2}, {4, 2}};
    for (const auto& d : week) {
        // Sets the date outright, where "days 1" steps on from the current one, so each row stands
        // for its own day whatever came before.
        ASSERT_TRUE(days.run(eng::format("date %s", eng::Calendar::dateText(kMonday + d.day).c_str())));
        ASSERT_TRUE(days.toMenu());
        EXPECT_EQ(days.dueOnButton(), d.due) << "day " << d.day;
    }
    ASSERT_TRUE(days.run("tap-picture btn_review.png; wait 1"));
    // On Friday, kMonday + 4, question 2 has been due since kMonday + 2 and question 1 since
    // kMonday + 3, hence 2 and 1 days overdue.
    const std::vector<review::DueWord> friday = {{1, 2, 2}, {1, 1, 1}};
    EXPECT_EQ(days.stage.quiz()->getReviewWords(), friday);
}

TEST(ReviewDays, EveryAnswerCountsOnceOnItsDayReviewsToo) {
    // The day's answered count (the parents' chart) beside the remembered misses: a miss is
    // one answer however it came, a skip none, and a review's answers count like a drill's.
    const auto answered = [](int day) { return eng::format("answeredOnDay%d", day); };
    // Monday's four questions each end differently: a wrong fish, a timeout, a skip and a clear.
    // Three of them count.
    Days days("set selectedGrade 1; set selectedDrill 1\n");
    ASSERT_TRUE(days.stage.ok) << days.stage.session->error();
    ASSERT_TRUE(days.missCurrent());
    EXPECT_EQ(days.stage.key(answered(kMonday)), 1) << "a wrong fish";
    ASSERT_TRUE(days.stage.frames(100 + 11 * 60 + 100));
    ASSERT_EQ(days.stage.quiz()->getQuestionNo(), 3) << "the time ran out";
    EXPECT_EQ(days.stage.key(answered(kMonday)), 2) << "the last bell";
    ASSERT_TRUE(days.stage.toFrame(100));
    ASSERT_TRUE(days.stage.tapPicture("btn_skip.png"));
    ASSERT_TRUE(days.stage.frames(60));
    EXPECT_EQ(days.stage.key(answered(kMonday)), 2) << "a skip is no answer";
    // After the skip question 4 is on show, so its reading is the one to tap.
    ASSERT_TRUE(days.clearCurrent(1, 1, 4));
    EXPECT_EQ(days.stage.key(answered(kMonday)), 3) << "a clear";

    ASSERT_TRUE(days.run("days 1"));
    ASSERT_TRUE(days.toMenu());
    ASSERT_TRUE(days.run("tap-picture btn_review.png; wait 1"));
    ASSERT_TRUE(days.stage.quiz() && days.stage.quiz()->isReview());
    // The review asks only the two words missed on Monday, in drill order: question 1 is cleared
    // here and question 2 missed next.
    ASSERT_TRUE(days.clearCurrent(1, 1, 1));
    EXPECT_EQ(days.stage.key(answered(kMonday + 1)), 1) << "a review clear";
    ASSERT_TRUE(days.missCurrent());
    EXPECT_EQ(days.stage.key(answered(kMonday + 1)), 2) << "a review miss";
    // One miss from Monday and one from today. A review miss booked twice would give 3 here.
    EXPECT_EQ(days.stage.key(card(1, 1, 2, "misses")), 2) << "the miss remembered once";
    EXPECT_EQ(days.stage.key(answered(kMonday)), 3) << "Monday's count stays Monday's";
}

TEST(ReviewDays, TenWordsMostOverdueFirstAndAResultThatLeavesStampsAndPlateAlone) {
    // The stamp of drill 4 and the two totals are set to 2 beforehand, so a review that overwrote
    // or cleared them would show. The selected drill 7 has none of the due words, which proves
    // that the words come from the cards.
    std::string presets = "set selectedGrade 1; set selectedDrill 7; set question1-4 2; set oldtotal1 2; "
                          "set oldTotalScore1 2; set catstatus1 0\n";
    // Card i sits in drill 10 + i and is i days overdue on kMonday: box 1 entered on kMonday - 1 -
    // i waits one day. All twelve are due, two more than a review takes.
    for (int i = 0; i < 12; ++i) presets += cardPreset(1, 10 + i, 1 + i % 10, 1, kMonday - 1 - i);
    // With reviewPlay set before the start, the stage opens straight into the review without going
    // through the menu.
    Days days(presets + "set reviewPlay 1\n");
    ASSERT_TRUE(days.stage.ok) << days.stage.session->error();
    ASSERT_TRUE(days.stage.quiz()->isReview());
    const auto& words = days.stage.quiz()->getReviewWords();
    ASSERT_EQ(words.size(), 10u);
    // Word i is card 11 - i. The first is drill 21, question 2, 11 days overdue; the last is drill
    // 12, question 3, 2 days overdue. Drills 10 and 11, overdue by 0 and 1 days, are left out.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(words[i], (review::DueWord{21 - i, 1 + (11 - i) % 10, 11 - i})) << i;
    EXPECT_EQ(days.stage.quiz()->getCounterLabel()->getString(), "1/10");

    // Even places are cleared and odd ones skipped, five of each, so that the result has both
    // kinds to deal with.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(days.stage.quiz()->getQuestionNo(), i + 1);
        if (i % 2 == 0) ASSERT_TRUE(days.clearCurrent(1, words[i].drill, words[i].question));
        else ASSERT_TRUE(days.run("frames 100; tap-picture btn_skip.png; wait 1"));
    }
    ASSERT_TRUE(days.stage.frames(120));
    EXPECT_EQ(days.stage.count("sound", "sound_-_success.mp3"), 1u);
    // The review's result can be closed but offers no further round.
    EXPECT_NE(findPicture(days.stage.session->tree(), "btn_close2.png"), nullptr);
    EXPECT_EQ(findPicture(days.stage.session->tree(), "btn_onemore.png"), nullptr);
    // Goes through all the grade's drills, not just those asked, so a stamp saved under a wrong
    // drill would show too.
    for (int d = 1; d <= 30; ++d)
        EXPECT_EQ(days.stage.key(stampKey(1, d)), d == 4 ? 2 : 0) << "the review saves no stamp, drill " << d;
    EXPECT_EQ(days.stage.key("oldtotal1"), 2);
    EXPECT_EQ(days.stage.key("oldTotalScore1"), 2);
    // Cleared words have gone from box 1 to 2. Skipped ones are still in box 1, since a skip
    // neither moves a card nor counts as a miss.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(days.stage.key(card(1, words[i].drill, words[i].question, "box")), i % 2 == 0 ? 2 : 1)
            << i << " misses " << days.stage.key(card(1, words[i].drill, words[i].question, "misses"));

    ASSERT_TRUE(days.run("tap-picture btn_close2.png; wait 1"));
    EXPECT_EQ(days.stage.quiz(), nullptr) << "closed to the drill menu";
    // The five cleared words now wait two days from kMonday, which leaves 12 - 5 = 7 due on the
    // same day.
    EXPECT_EQ(days.dueOnButton(), 7) << "five moved up, five skipped, two never asked";
}

// A review clear that leaves a finished drill with eight of ten cleared: the word moves up a
// box and counts as cleared, but the drill keeps stamp 1 and the plate its points, also
// once the drill menu has been shown again.
TEST(ReviewDays, AReviewClearLeavesTheStampAndThePointsAsTheyWere) {
    std::string presets = "set selectedGrade 1; set selectedDrill 1; set question1-1 1; set oldTotalScore1 1; "
                          "set oldtotal1 1\n";
    // Seven questions are cleared beforehand, and the review's clear of question 1 makes eight.
    // Questions 2 and 10 stay open.
    for (int q = 3; q <= 9; ++q) presets += "set " + questionKey(1, 1, q) + " 1\n";
    presets += cardPreset(1, 1, 1, 1, kMonday - 1);
    Days days(presets + "set reviewPlay 1\n");
    ASSERT_TRUE(days.stage.ok) << days.stage.session->error();
    ASSERT_TRUE(days.clearCurrent(1, 1, 1));
    EXPECT_EQ(days.stage.key(questionKey(1, 1, 1)), 1);
    EXPECT_EQ(days.stage.key(card(1, 1, 1, "box")), 2);
    // The checks of stamp and totals come only after the close, so anything the drill menu writes
    // when it opens is caught as well.
    ASSERT_TRUE(days.run("wait 2; tap-picture btn_close2.png; wait 3"));
    EXPECT_EQ(days.stage.quiz(), nullptr) << "closed to the drill menu";
    EXPECT_EQ(days.stage.key(stampKey(1, 1)), 1) << "a review saves no stamp";
    EXPECT_EQ(days.stage.key("oldTotalScore1"), 1) << "and no points";
    EXPECT_EQ(days.stage.key("oldtotal1"), 1);
}

// A review question says so on a tag on the card; a drill's question does not.
TEST(ReviewDays, TheBoardSaysReviewOnlyInAReview) {
    // The same card is due in both runs and only reviewPlay differs, so the tag must depend on the
    // kind of play and not on the word being remembered.
    for (const bool review : {true, false}) {
        Days days("set selectedGrade 1; set selectedDrill 1\n" + cardPreset(1, 1, 1, 1, kMonday - 1) +
                  (review ? "set reviewPlay 1\n" : ""));
        ASSERT_TRUE(days.stage.ok) << days.stage.session->error();
        ASSERT_EQ(days.stage.quiz()->isReview(), review);
        const eng::Node* board = nullptr;
        for (eng::Node* c : days.stage.quiz()->getChildren())
            if (c->getName() == "reviewBoard") board = c;
        // The tag must exist in a review and be absent in a drill. Without a tag the checks of its
        // text are passed over.
        ASSERT_EQ(board != nullptr, review);
        if (board) {
            // Has to come before front(), which is undefined on an empty list. The cast after it
            // is unchecked and relies on the label being the tag's first child.
            ASSERT_FALSE(board->getChildren().empty());
            EXPECT_EQ(static_cast<const eng::Label*>(board->getChildren().front())->getString(), "ふくしゅう");
        }
    }
}

// Only the clear that takes a word past the fifth box cheers "learned".
TEST(ReviewDays, AWordThatReachesLearnedGetsItsOwnCheer) {
    // Entered 16 days ago, a box-5 card is due exactly today and a box-2 card has been due for two
    // weeks. Both are asked, and only the first goes on to box 6, learned.
    for (const int box : {5, 2}) {
        Days days("set selectedGrade 1; set selectedDrill 1\n" + cardPreset(1, 1, 1, box, kMonday - 16) +
                  "set reviewPlay 1\n");
        ASSERT_TRUE(days.stage.ok) << days.stage.session->error();
        ASSERT_TRUE(days.stage.toFrame(100));
        // No extra frames are asked for between the taps or after the last one: the cheer, its
        // sound and the new box are looked for straight away.
        for (const auto& c : QuizStage::readingOf(1, 1, 1)) ASSERT_TRUE(days.stage.tapText(c));
        const eng::Node* cheer = nullptr;
        for (eng::Node* c : days.stage.quiz()->getChildren())
            if (c->getName() == "learnedCheer") cheer = c;
        EXPECT_EQ(cheer != nullptr, box == 5) << "box " << box;
        EXPECT_EQ(days.stage.count("sound", "8bit_App_Game_Success.mp3"), box == 5 ? 1u : 0u) << "box " << box;
        EXPECT_EQ(days.stage.key(card(1, 1, 1, "box")), box + 1);
    }
}

// The review's result on a card of its own, in words a child reads, in the player's language.
TEST(ReviewResult, SaysInWordsHowManyOfTheWordsWereReadRight) {
    const struct {
        const char* language;
        const char* said;
    } cases[] = {{"ja", "2こ中 1こ できたにゃ!"}, {"en", "1 of 2 words read right!"}, {"zh", "2个里读对了1个！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The string table is shared by the whole process, so it is emptied before each session
        // lest the language of the previous one carry over.
        resetLocalizedStringTable();
        qa::QaOptions o;
        o.resourceDir = YK_RESOURCE_DIR;
        o.language = c.language;
        qa::QaSession s(o);
        // Two words are due. The first is read with the single tap on め and the second is skipped,
        // which gives the 1 of 2 in the expected texts. The session is driven directly here
        // because the language has to be set in its options.
        ASSERT_TRUE(s.run("set guide 1; set selectedGrade 1; set selectedDrill 1\n" + cardPreset(1, 1, 1, 1, kMonday - 1) +
                          cardPreset(1, 1, 2, 1, kMonday - 1) + "set reviewPlay 1\nstart quiz\nwait 2\ntap-text め\n"
                          "wait 3\nframes 100\ntap-picture btn_skip.png\nwait 3"))
            << s.error();
        std::string said;
        // Searches the scene at any depth for the card and keeps the text of the last label
        // directly under it. It is a std::function because a lambda held by auto could not call
        // itself by name.
        std::function<void(eng::Node*)> look = [&](eng::Node* n) {
            if (n->getName() == "reviewCard")
                for (eng::Node* part : n->getChildren())
                    if (auto* label = dynamic_cast<eng::Label*>(part)) said = label->getString();
            for (eng::Node* child : n->getChildren()) look(child);
        };
        // The search reads the node it is given at once, so a missing scene has to stop the test
        // here.
        ASSERT_NE(s.runningScene(), nullptr);
        look(s.runningScene());
        EXPECT_EQ(said, c.said);
    }
    // Leaves no text of the last language behind for tests that run later in the same process.
    resetLocalizedStringTable();
}

TEST(ReviewDays, NoneDueDimsTheButtonAndTheBalloonSaysSo) {
    Days days("set selectedGrade 1; set selectedDrill 1\n");
    ASSERT_TRUE(days.toMenu());
    ASSERT_EQ(days.dueOnButton(), 0);
    // The button can still be tapped with nothing due. The tap must then start no quiz and leave
    // reviewPlay unset, or the next quiz would open as a review.
    ASSERT_TRUE(days.run("wait 6; tap-picture btn_review.png; wait 1"));
    EXPECT_NE(days.stage.session->runningScene(), nullptr);
    EXPECT_EQ(days.stage.quiz(), nullptr) << "stays on the drill menu";
    EXPECT_EQ(days.stage.key("reviewPlay"), 0);
    bool said = false;
    std::function<void(const nlohmann::json&)> look = [&](const nlohmann::json& n) {
        // The text alone is not enough: the node must also be drawn at more than 0.9 of its size,
        // so a balloon that is present but shrunk away doesn't pass.
        if (n["text"].is_string() && n["text"] == "きょうは ないにゃ" && n["scale"][0].get<double>() > 0.9) said = true;
        for (const auto& c : n["children"]) look(c);
    };
    look(days.stage.session->tree());
    EXPECT_TRUE(said);
}

TEST(ReviewDays, DeletingRecordsForgetsTheMisses) {
    // Both cards are due, but in different grades. The menu of grade 1 counts only its own, hence
    // the 1 below.
    const std::string presets = "set selectedGrade 1; set selectedDrill 1\n" + cardPreset(1, 3, 4, 2, kMonday - 5) +
                                cardPreset(2, 6, 7, 1, kMonday - 2);
    Days days(presets);
    ASSERT_TRUE(days.toMenu());
    ASSERT_EQ(days.dueOnButton(), 1);
    // Deleting from the drill menu covers just that menu's grade.
    ASSERT_TRUE(days.run("wait 12; tap-picture icon-reset.png; wait 1; tap-picture util/btn_yes_ja.png; wait 1"));
    // A key that is gone reads as 0. The presets give every one of the four fields a value other
    // than 0, so both checks mean something.
    for (const char* part : {"misses", "lastmiss", "box", "boxday"}) {
        EXPECT_EQ(days.stage.key(card(1, 3, 4, part)), 0) << part;
        EXPECT_NE(days.stage.key(card(2, 6, 7, part)), 0) << "another grade keeps its " << part;
    }
    // One step back leads home, where the same button deletes the records of the other grade too.
    ASSERT_TRUE(days.run("tap-picture btn_back.png; wait 1; wait 6; tap-picture icon-reset.png; wait 1; "
                         "tap-picture util/btn_yes_ja.png; wait 1"));
    for (const char* part : {"misses", "lastmiss", "box", "boxday"}) EXPECT_EQ(days.stage.key(card(2, 6, 7, part)), 0);
}

// The due count the drill menu shows is kept between counts: every way the store can change
// under it is seen by the next count, each case after a count of the store as it was.
TEST(ReviewDays, TheDueCountFollowsEveryChangeOfTheStore) {
    // Declared before Days, so it is destroyed after it and its directory outlives the session
    // using the store.
    yktest::TempDir other;
    Days days("set selectedGrade 1; set selectedDrill 1\n" + cardPreset(1, 3, 4, 1, kMonday - 1));
    ASSERT_TRUE(days.stage.ok);
    eng::UserStore& store = eng::UserStore::getInstance();
    // The store's path names a file while open() takes a directory, so the last part is cut off to
    // be able to come back to this store.
    const std::string here = store.getPath().substr(0, store.getPath().rfind('/'));
    // The rows run in order on one store and each want builds on the rows before. Drill 3,
    // question 4 stays due up to the deletion. Drill 5, question 6 adds one until it is cleared,
    // and drill 9, question 9 adds one once it has its box.
    const struct {
        const char* what;
        // An ASSERT inside one of these leaves only the lambda, so the loop still goes on to
        // compare the counts.
        std::function<void()> change;
        int want;
    } cases[] = {
        {"as preset", [] {}, 1},
        {"a card saved", [] { ReviewRecords::recordMiss(1, 5, 6, kMonday - 3); }, 2},
        {"a card saved in a batch thrown away",
         [] {
             // Nothing commits the batch before it goes out of scope, so the miss written in it is
             // gone by the count that follows.
             SaveData::Batch thrownAway;
             ReviewRecords::recordMiss(1, 7, 8, kMonday - 1);
         },
         2},
        {"a card saved and counted in a batch thrown away",
         [] {
             SaveData::Batch thrownAway;
             ReviewRecords::recordMiss(1, 7, 8, kMonday - 1);
             // Inside the batch the new miss counts, 2 + 1 = 3. A count kept from here would be
             // wrong as soon as the batch is dropped, which the want of 2 catches.
             EXPECT_EQ(ReviewRecords::dueCount(1, kMonday), 3);
         },
         2},
        {"a word cleared in a review: box 2, due in two days",
         [] { ReviewRecords::recordClear(1, 5, 6, true, kMonday); }, 1},
        {"a card's day written as a backup writes it, no box yet",
         [&] { store.setIntegerForKey(card(1, 9, 9, "boxday"), kMonday - 2); }, 1},
        {"then its box", [&] { store.setIntegerForKey(card(1, 9, 9, "box"), 1); }, 2},
        {"another child's store", [&] { ASSERT_TRUE(store.open(other.path())); }, 0},
        {"back to this one", [&] { ASSERT_TRUE(store.open(here)); }, 2},
        {"the grade's records deleted", [] { SaveData::resetGrade(1); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is not needed: the call makes sure a count from before the change is being
        // kept, so that a stale one would show afterwards.
        ReviewRecords::dueCount(1, kMonday);
        c.change();
        EXPECT_EQ(ReviewRecords::dueCount(1, kMonday), c.want);
        // Checks the kept count against the full list of due words, taken without a limit.
        EXPECT_EQ(ReviewRecords::dueCount(1, kMonday), static_cast<int>(ReviewRecords::dueWords(1, kMonday, -1).size()));
    }
}

TEST(GentleMode, TheBellsRestAndNoQuestionTimesOut) {
    QuizStage stage("set selectedGrade 1; set selectedDrill 1; set guide 1; set gentleMode 1");
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.quiz()->isGentle());
    // 3900 frames without a tap, several times the 860 in which a question runs out in the
    // ordinary mode.
    ASSERT_TRUE(stage.frames(65 * 60));
    EXPECT_EQ(stage.quiz()->getQuestionNo(), 1);
    EXPECT_EQ(stage.count("sound", "ring.mp3"), 0u);
    // With no timeout there is no miss either, so the word gets no card.
    EXPECT_EQ(stage.key(card(1, 1, 1, "box")), 0);
    // Tag 100 finds one of the bells among the quiz's direct children.
    auto* bell = stage.quiz()->getChildByTag(100);
    ASSERT_NE(bell, nullptr);
    EXPECT_LT(bell->getOpacity(), 255) << "drawn resting: faded";
    EXPECT_GT(bell->getOpacity(), 0) << "never gone out";
    EXPECT_EQ(bell->getRotation(), 0.f) << "upright, not ringing";
    // The question is still open after all that waiting and takes a right answer as usual.
    ASSERT_TRUE(stage.answerRight(1, 1));
    EXPECT_EQ(stage.key(questionKey(1, 1, 1)), 1) << "everything else plays as before";
}

TEST(GentleMode, OffByDefaultAndSwitchedFromTheHomeBell) {
    QuizStage stage("set selectedGrade 1; set selectedDrill 1; set guide 1");
    ASSERT_FALSE(stage.quiz()->isGentle());
    // Two steps back, from the quiz to the drill menu and from there home, where the switch is.
    ASSERT_TRUE(stage.run("set whereFrom 2; tap-picture btn_back.png; wait 1; tap-picture btn_back.png; wait 1"));
    // Taken before the switch is touched, since bells may have rung by now; only a further ring
    // would count against it.
    const size_t rings = stage.count("sound", "ring.mp3");
    ASSERT_TRUE(stage.run("tap-picture icon-gentle.png"));
    EXPECT_EQ(stage.key("gentleMode"), 1);
    EXPECT_EQ(stage.count("sound", "ring.mp3"), rings) << "switching rings no bell";
    EXPECT_NE(findPicture(stage.session->tree(), "icon-gentle-on.png"), nullptr);
    // The icon changes its picture with the setting, so the way back has to tap the other name.
    // Finding it also proves that the icon was redrawn.
    ASSERT_TRUE(stage.run("tap-picture icon-gentle-on.png"));
    EXPECT_EQ(stage.key("gentleMode"), 0);
    EXPECT_NE(findPicture(stage.session->tree(), "icon-gentle.png"), nullptr);
}

} // namespace
} // namespace yomineko::test
