// Every shipped question file, read through the game's own DataString from the
// built resource tree: each record q1..q300 of each grade must be playable and
// hold a word of the grade.
#include "game/content/DataString.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 300;
// The quiz's second line (game/quiz/DetailScene.cpp): the game's font at 12 points on a
// narrow screen (visible width below 250 points), 17 otherwise, wrapped at 3/4 of the
// 320-point design width or the visible width less 8 points a side, whichever is less.
constexpr const char* kFont = "BRONSAFONT_B.ttf";
constexpr float kDesignWidth = 320.f, kDesignHeight = 480.f, kNarrowBelow = 250.f, kMargin = 8.f;
constexpr float kNoteFont = 17.f, kNarrowNoteFont = 12.f;
constexpr size_t kMaxLines = 2;
struct Frame {
    int width, height;
};
constexpr Frame kFrames[] = {{640, 960}, {1080, 1920}, {1536, 2048}, {1080, 2340}};
// Only this many characters from the front of the choices field count as shown; a reading that
// needs a later one fails.
constexpr int kShownChoices = 10;
// A dictionary file expected on the machine that runs the tests. Without it the grade table is
// empty and the test fails at its first assertion.
const char* const kKanjidic = "/usr/share/edict/kanjidic";

// Characters as the quiz cuts them: by UTF-8 lead byte, no validation.
std::vector<std::string> cutCharacters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The length comes from the lead byte alone. substr clips a character cut short at the end
        // of the text, and the loop still ends because i grows by at least one.
        const size_t n = b < 0x80 ? 1 : b <= 0xDF ? 2 : b <= 0xEF ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Fields as the quiz reads them: a trailing comma opens no further field.
std::vector<std::string> cutFields(const std::string& value) {
    std::vector<std::string> out;
    size_t start = 0;
    // The <= lets an empty value enter the loop, and lets a start just past a trailing comma reach
    // the test below.
    while (start <= value.size()) {
        const size_t comma = value.find(',', start);
        if (comma == std::string::npos) {
            // "a,b," gives two fields and "a,,b" three. An empty value gives one empty field, so
            // the result is never empty.
            if (start < value.size() || out.empty()) out.push_back(value.substr(start));
            break;
        }
        out.push_back(value.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

std::string eucJpToUtf8(const std::string& in) {
    iconv_t cd = iconv_open("UTF-8", "EUC-JP");
    // An empty result here ends up as an empty grade table, which the test reports.
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // Two-byte EUC-JP characters grow to three bytes in UTF-8, so twice the input is enough room.
    std::string out(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        // On an error iconv has already moved the pointers and counts past what it converted, so
        // the next round resumes at the offending byte.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
            // Little room left is taken to mean a full output buffer, where skipping input would
            // not help.
            if (dstLeft < 8) break;
            ++src;  // skip a byte the converter cannot take, keep going
            --srcLeft;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

// School grade (1-6) of every kanji in KANJIDIC, by its UTF-8 text.
const std::map<std::string, int>& kanjiGrades() {
    // Built on first use and then kept, so the dictionary is parsed once for all the grades in a
    // process.
    static const std::map<std::string, int> grades = [] {
        std::map<std::string, int> g;
        std::ifstream in(kKanjidic, std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream lines(eucJpToUtf8(raw));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string kanji, field;
            fields >> kanji;
            // The meanings start at the first '{', so nothing in them can be mistaken for a grade
            // field.
            while (fields >> field && field[0] != '{') {
                // Only G1 to G6 are taken, "G3" being stored as 3. A kanji with a higher grade or
                // none stays out of the table and later fails like an unknown character.
                if (field.size() == 2 && field[0] == 'G' && field[1] >= '1' && field[1] <= '6')
                    g[kanji] = field[1] - '0';
            }
        }
        return g;
    }();
    return grades;
}

bool isHiragana(const std::string& ch) {
    // U+3041..U+3093 is E3 81 81 .. E3 82 93
    if (ch.size() != 3 || static_cast<unsigned char>(ch[0]) != 0xE3) return false;
    // Joins the low six bits of the last two bytes: E3 82 93 gives (2 << 6) | 13 hex = 93 hex, the
    // upper bound.
    const int code = ((static_cast<unsigned char>(ch[1]) & 0x3F) << 6) |
                     (static_cast<unsigned char>(ch[2]) & 0x3F);
    return code >= 0x41 && code <= 0x93;
}

class ShippedQuestions : public ::testing::TestWithParam<int> {
protected:
    // Runs once before the first grade. The resource root has to be set before DataString is asked
    // for a record.
    static void SetUpTestSuite() {
        sink_ = std::make_shared<eng::MemoryLogSink>();  // keeps "level open" lines off stderr
        eng::Log::addSink(sink_);
        eng::FileUtils::getInstance().setResourceRoot(YK_RESOURCE_DIR);
    }
    static void TearDownTestSuite() { eng::Log::removeSink(sink_); }
    static std::shared_ptr<eng::MemoryLogSink> sink_;
};
std::shared_ptr<eng::MemoryLogSink> ShippedQuestions::sink_;

TEST_P(ShippedQuestions, EveryRecordIsPlayableAndOfTheGrade) {
    const int grade = GetParam();
    ASSERT_FALSE(kanjiGrades().empty()) << "cannot read " << kKanjidic;
    std::map<std::string, int> seenWords;
    for (int n = 1; n <= kRecords; ++n) {
        const std::string key = "q" + std::to_string(n);
        SCOPED_TRACE("question" + std::to_string(grade) + ".txt " + key);
        const char* value = yomineko::DataString(key.c_str(), grade, nullptr);
        ASSERT_NE(value, nullptr) << "record not defined";
        const auto fields = cutFields(value);
        ASSERT_TRUE(fields.size() == 4u || fields.size() == 5u) << value;
        const std::string& word = fields[0];
        const auto reading = cutCharacters(fields[1]);
        const auto choices = cutCharacters(fields[2]);

        EXPECT_FALSE(word.empty());
        ASSERT_GE(reading.size(), 1u);
        EXPECT_LE(reading.size(), 8u);
        ASSERT_GE(choices.size(), static_cast<size_t>(kShownChoices));
        const std::set<std::string> shown(choices.begin(), choices.begin() + kShownChoices);
        for (const auto& ch : reading) {
            EXPECT_TRUE(isHiragana(ch)) << fields[1];
            EXPECT_EQ(shown.count(ch), 1u) << ch << " of " << fields[1] << " not on a fish: " << fields[2];
        }

        bool ofGrade = false;
        for (const auto& ch : cutCharacters(word)) {
            if (isHiragana(ch)) continue;
            const auto it = kanjiGrades().find(ch);
            ASSERT_TRUE(it != kanjiGrades().end() && it->second <= grade)
                << word << " holds " << ch << ", not a kanji of grades 1 to " << grade;
            ofGrade = ofGrade || it->second == grade;
        }
        EXPECT_TRUE(ofGrade) << word << " has no kanji of grade " << grade;
        const auto [it, fresh] = seenWords.emplace(word, n);
        EXPECT_TRUE(fresh) << word << " already asked as q" << it->second;
    }
}

// Where a second line does not fit on a screen ("" when it does): too many lines, or a line
// wider than the label's box (a hanging mark past it would be cut off when drawn).
std::string layoutProblem(const std::string& text, const Frame& frame) {
    const float scale = std::max(frame.width / kDesignWidth, frame.height / kDesignHeight);
    const float visible = frame.width / scale;
    const float font = visible < kNarrowBelow ? kNarrowNoteFont : kNoteFont;
    const float width = std::min(kDesignWidth * 3 / 4, visible - 2 * kMargin);
    eng::RefPtr<eng::Label> label(eng::Label::createWithTTF(text, kFont, font));
    label->setDimensions(width, 0);
    const auto lines = label->getLines();
    if (lines.size() > kMaxLines) return std::to_string(lines.size()) + " lines";
    for (const auto& line : lines) {
        eng::RefPtr<eng::Label> one(eng::Label::createWithTTF(line, kFont, font));
        if (one->getContentSize().width > width + 0.01f)
            return "line \"" + line + "\" is " + std::to_string(one->getContentSize().width) + " points wide, the box " +
                   std::to_string(width);
    }
    return {};
}

TEST_P(ShippedQuestions, SecondLinesFitTheCardOnEveryScreen) {
    const int grade = GetParam();
    eng::FileUtils::getInstance().addSearchPath("fonts");
    for (int n = 1; n <= kRecords; ++n) {
        const std::string key = "q" + std::to_string(n);
        const char* value = yomineko::DataString(key.c_str(), grade, nullptr);
        if (!value) continue;  // reported by the test above
        const auto fields = cutFields(value);
        for (size_t f = 3; f < fields.size(); ++f) {
            for (const Frame& frame : kFrames) {
                const std::string problem = layoutProblem(fields[f], frame);
                EXPECT_EQ(problem, "") << "question" << grade << ".txt " << key << " field " << f + 1 << " \""
                                       << fields[f] << "\" on " << frame.width << "x" << frame.height;
            }
        }
    }
}

// Range leaves out its end, so this makes grades 1 to 6.
INSTANTIATE_TEST_SUITE_P(Grades, ShippedQuestions, ::testing::Range(1, 7),
                         [](const auto& info) { return "Grade" + std::to_string(info.param); });

} // namespace
