// The second line under the word: the record's sentence (field 4) for a Japanese player, its
// English meaning (field 5) for any other language, and field 4 for both when a record has
// only four fields. Played through the QA driver on a question file of its own.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "QuizStage.h"
#include "game/content/LocalizedString.h"
#include "hosts/headless/QaSession.h"

namespace yomineko::test {
namespace {

namespace fs = std::filesystem;

// Question 1 of grade 1 drill 1 is record q10, question 2 is q9.
constexpr const char* kQuestions =
    "q10 = \"犬,いぬ,いぬきしちにみりびひ,こいぬが　ないて　いる。,dog\";\n"
    "q9 = \"山,やま,やまゃみむめもらさか,mountain\";\n";
constexpr int kNoteZ = 250;

// The built resource tree with grade 1's question file replaced.
class SecondLineResources {
public:
    SecondLineResources() {
        root = fs::temp_directory_path() / ("yk-second-line-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        const fs::path built = YK_RESOURCE_DIR;
        for (const auto& entry : fs::directory_iterator(built))
            if (entry.path().filename() != "data") fs::create_symlink(entry.path(), root / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(built / "data"))
            if (entry.path().filename() != "question1.txt")
                fs::create_symlink(entry.path(), root / "data" / entry.path().filename());
        std::ofstream(root / "data" / "question1.txt") << kQuestions;
    }
    ~SecondLineResources() { fs::remove_all(root); }
    SecondLineResources(const SecondLineResources&) = delete;
    SecondLineResources& operator=(const SecondLineResources&) = delete;
    fs::path root;
};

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
    std::string presets = "set selectedGrade 1\nset selectedDrill 1\nset guide 1\n";
    if (c.question == 2) presets += "set question1_1_1_is_clear 1\n";
    ASSERT_TRUE(session.run(presets + "start quiz\nframes 1")) << session.error();

    DetailScene* quiz = nullptr;
    for (eng::Node* child : session.runningScene()->getChildren())
        if ((quiz = dynamic_cast<DetailScene*>(child))) break;
    ASSERT_NE(quiz, nullptr);
    EXPECT_EQ(quiz->getQuestionNo(), c.question);
    const eng::Label* note = nullptr;
    for (eng::Node* child : quiz->getChildren())
        if (child->getLocalZOrder() == kNoteZ) note = dynamic_cast<eng::Label*>(child);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->getString(), c.shown);
    resetDataStringTables();
    resetLocalizedStringTable();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SecondLine,
    ::testing::Values(Case{"ja", 1, "こいぬが　ないて　いる。"}, Case{"en", 1, "dog"},
                      Case{"zh", 1, "dog"}, Case{"ja", 2, "mountain"}, Case{"en", 2, "mountain"}),
    [](const auto& info) {
        return std::string(info.param.language) + "_question" + std::to_string(info.param.question);
    });

} // namespace
} // namespace yomineko::test
