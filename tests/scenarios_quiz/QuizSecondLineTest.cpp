// The second line under the word: the record's sentence (field 4) for a Japanese or Chinese
// player, its English meaning (field 5) for any other language, and field 4 for both when a record has
// only four fields; a sentence of two lines grows upwards, its last line where a single
// line stands. Played through the QA driver on a question file of its own.

#include <gtest/gtest.h>

#include <string>

#include "QuizStage.h"
#include "game/content/LocalizedString.h"
#include "hosts/headless/QaSession.h"

namespace yomineko::test {
namespace {

// Question 1 of grade 1 drill 1 is record q10, question 2 is q9.
constexpr const char* kQuestions =
    "q10 = \"犬,いぬ,いぬきしちにみりびひ,こいぬが　ないて　いる。,dog\";\n"
    "q9 = \"山,やま,やまゃみむめもらさか,mountain\";\n";
constexpr int kNoteZ = 250;

// The built resource tree with grade 1's question file holding kQuestions (or others).
struct SecondLineResources : QuestionOneResources {
    explicit SecondLineResources(const std::string& questions = kQuestions) : QuestionOneResources(questions) {}
};

// The quiz of grade 1 drill 1 at a question, in a session on resources; nullptr on failure.
const eng::Label* noteOf(qa::QaSession& session, int question) {
    std::string presets = "set selectedGrade 1\nset selectedDrill 1\nset guide 1\n";
    if (question == 2) presets += "set question1_1_1_is_clear 1\n";
    if (!session.run(presets + "start quiz\nframes 1")) return nullptr;
    DetailScene* quiz = nullptr;
    for (eng::Node* child : session.runningScene()->getChildren())
        if ((quiz = dynamic_cast<DetailScene*>(child))) break;
    if (!quiz || quiz->getQuestionNo() != question) return nullptr;
    for (eng::Node* child : quiz->getChildren())
        if (child->getLocalZOrder() == kNoteZ) return dynamic_cast<eng::Label*>(child);
    return nullptr;
}

struct Case {
    const char* language;
    int question;        // 1: the five-field record, 2: the four-field one
    const char* shown;
};

class SecondLine : public ::testing::TestWithParam<Case> {};

TEST_P(SecondLine, FollowsTheLanguageWhereTheRecordHasAMeaning) {
    const Case& c = GetParam();
    // Both readers keep what they loaded for the process: start from a clean slate.
    resetDataStringTables();
    resetLocalizedStringTable();
    SecondLineResources resources;
    qa::QaOptions options;
    options.resourceDir = resources.root.string();
    options.language = c.language;
    qa::QaSession session(options);
    const eng::Label* note = noteOf(session, c.question);
    ASSERT_NE(note, nullptr) << session.error();
    EXPECT_EQ(note->getString(), c.shown);
    resetDataStringTables();
    resetLocalizedStringTable();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SecondLine,
    ::testing::Values(Case{"ja", 1, "こいぬが　ないて　いる。"}, Case{"en", 1, "dog"},
                      Case{"zh", 1, "こいぬが　ないて　いる。"}, Case{"ja", 2, "mountain"}, Case{"en", 2, "mountain"}),
    [](const auto& info) {
        return std::string(info.param.language) + "_question" + std::to_string(info.param.question);
    });

TEST(SecondLine, OfTwoLinesGrowsUpwardsFromWhereOneLineStands) {
    // q10: two lines at 17 points on 640x960; q9: one line.
    const std::string questions =
        "q10 = \"春,はる,はるばぱらりるれろや,はるやすみに　おばあちゃんの　いえへ。,spring\";\n"
        "q9 = \"山,やま,やまゃみむめもらさか,やまに　のぼる。,mountain\";\n";
    float bottom[2] = {0.f, 0.f};
    for (int question = 1; question <= 2; ++question) {
        resetDataStringTables();
        resetLocalizedStringTable();
        SecondLineResources resources(questions);
        qa::QaOptions options;
        options.resourceDir = resources.root.string();
        qa::QaSession session(options);
        const eng::Label* note = noteOf(session, question);
        ASSERT_NE(note, nullptr) << session.error();
        ASSERT_EQ(note->getLines().size(), question == 1 ? 2u : 1u);
        const eng::Size visible = eng::Director::getInstance().getVisibleSize();
        const float base = eng::Director::getInstance().getVisibleOrigin().y + visible.height / 2 + 70.f;
        if (question == 2) EXPECT_FLOAT_EQ(note->getPositionY(), base);
        else EXPECT_GT(note->getPositionY(), base);
        bottom[question - 1] = note->getPositionY() - note->getContentSize().height / 2;
    }
    EXPECT_NEAR(bottom[0], bottom[1], 1.f) << "the last of two lines stands where a single line does";
    resetDataStringTables();
    resetLocalizedStringTable();
}

} // namespace
} // namespace yomineko::test
