/*
 * Checks the trimming and splitting of "key = value;" text, then the two lookups built on such
 * files: numbered question tables and the table of localized strings. Each fixture test writes
 * files into a temporary resource root, looks keys up and compares the returned text, the captured
 * log lines and the search paths. Tables, search paths and device language outlive a single test,
 * so the fixture resets them before or after each one. A table that has loaded entries is not read
 * again, so a test that rewrites a loaded file must reset the tables first to see the new content.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>

#include "TestSupport.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/AssetList.h"
#include "game/content/DataString.h"
#include "game/content/Language.h"
#include "game/content/LocalizedString.h"
#include "game/overlays/ModalLayer.h"
#include "game/overlays/WebView.h"

namespace {

using yktest::LogCapture;
using yktest::TempDir;
using List = std::list<std::string>;

// Space, tab, vertical tab, carriage return, newline and both quote marks. Form feed is not among
// them, which is why a row below expects it to survive.
constexpr const char* kSeven = " \t\v\r\n\"'";

// Both pairs of string functions must answer alike.
TEST(EntryText, TrimTable) {
    // Characters are stripped one by one from each end, not as matching pairs of quotes: "he said
    // 'hi'" in double quotes loses its closing single quote too and ends as he said 'hi.
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"\"\"", ""},
        {" \t\v\r\n\"'x'\"\n", "x"},
        {"\"a b\"", "a b"},
        {"\"he said 'hi'\"", "he said 'hi"},
        {"\fx\f", "\fx\f"}, // form feed stays
        {"a\"b", "a\"b"},   // inside stays
    };
    for (const auto& c : cases) {
        EXPECT_EQ(yomineko::trimData(c.text, kSeven), c.expected) << c.text;
        EXPECT_EQ(yomineko::trim(c.text, kSeven), c.expected) << c.text;
    }
    // The set is the caller's: with "x" alone, both runs of x go and the letter between them
    // stays.
    EXPECT_EQ(yomineko::trim("xxaxx", "x"), "a");
}

TEST(EntryText, SplitTable) {
    // Empty pieces are dropped before trimming, not after. In "a;b;" nothing follows the last
    // separator, so two pieces result; in "a;  " two blanks follow it, so a second piece exists
    // and is then trimmed to an empty string.
    struct Case {
        std::string text, sep;
        List expected;
    } cases[] = {
        {"", ";", {}},
        {"a", ";", {"a"}},
        {"a;b;", ";", {"a", "b"}},
        {";;a;;b", ";", {"a", "b"}},            // empty pieces collapse
        {"x==y", "=", {"x", "y"}},
        {"=x", "=", {"x"}},
        {"a=b=c", "=", {"a", "b", "c"}},
        {" \"k\" = \"v\" ", "=", {"k", "v"}},
        {"a; ;b", ";", {"a", "", "b"}},          // empty only after trimming: kept
        {"a;  ", ";", {"a", ""}},
        {"q3 = \"\"", "=", {"q3", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(yomineko::splitData(c.text, c.sep), c.expected) << c.text;
        EXPECT_EQ(yomineko::split(c.text, c.sep), c.expected) << c.text;
    }
}

// A resource root in a temp dir with the start-up search paths.
class ContentTest : public ::testing::Test {
protected:
    // Tables are emptied here as well as in TearDown, so entries loaded earlier in the process
    // cannot answer for the files a test is about to write.
    void SetUp() override {
        files.setResourceRoot(dir.path());
        files.setSearchPaths({"item", "data", "images"});
        yomineko::resetDataStringTables();
        yomineko::resetLocalizedStringTable();
    }
    // The file utilities are a singleton and the language code is set through a static call, so
    // whatever stayed set here would reach the next test.
    void TearDown() override {
        yomineko::resetDataStringTables();
        yomineko::resetLocalizedStringTable();
        files.setResourceRoot("");
        files.setSearchPaths({});
        eng::Device::setLanguageCode("");
    }
    // Lookups may return null, and building a std::string from null is undefined; this turns it
    // into visible text that a failed comparison can print.
    static std::string str(const char* p) { return p ? p : "<null>"; }
    TempDir dir;
    eng::FileUtils& files = eng::FileUtils::getInstance();
};

TEST_F(ContentTest, QuestionFileEdgeCases) {
    // The literal is broken after the byte order mark because a hex escape takes every hex digit
    // that follows: the f of "first" would otherwise join \xBF.
    dir.write("data/question1.txt",
              "\xEF\xBB\xBF" "first=bom;\n"
              "\"q10\" = \"\xE5\xB1\xB1,\xE3\x82\x84\xE3\x81\xBE,abc,second\";\n"
              "q5=a=b;\n"
              "q7=x;\nq7=y;\n"
              "q3 = \"\";\n"
              "q4 = ;\n"
              "q2 = \"  two  \";\n");
    // "q5=a=b" splits into three pieces, of which the first is the key and the second the value,
    // so b is lost. Of the two q7 entries the first wins. An empty value counts as no entry: q3
    // and q4 both give the fallback.
    struct Case {
        const char* key;
        std::string expected;
    } cases[] = {
        {"q10", "\xE5\xB1\xB1,\xE3\x82\x84\xE3\x81\xBE,abc,second"},
        {"q5", "a"},
        {"q7", "x"},
        {"q3", "<fallback>"},
        {"q4", "<fallback>"},
        {"first", "<fallback>"}, // the mark is part of the key
        {"\xEF\xBB\xBF" "first", "bom"},
        {" q5", "<fallback>"}, // lookups are not trimmed
        {"q2", "two"},
        {"q99", "<fallback>"},
    };
    for (const auto& c : cases) EXPECT_EQ(str(yomineko::DataString(c.key, 1, "<fallback>")), c.expected) << c.key;
    EXPECT_EQ(yomineko::DataString("q99", 1, nullptr), nullptr);
    // The same pointer every time: values live in the table.
    EXPECT_EQ(yomineko::DataString("q5", 1, nullptr), yomineko::DataString("q5", 1, nullptr));
}

// A question file with bytes that are not UTF-8 (a file saved in another encoding, a copy
// cut inside a character) says which file and why, once; its sound entries still read.
TEST_F(ContentTest, AQuestionFileThatIsNotUtf8IsNamedOnceAndItsBadEntriesLeftOut) {
    // In order: a lead byte with no continuation bytes, a three-byte character missing its last
    // byte, an encoded surrogate half, and a two-byte form of a character that fits in one.
    const struct {
        const char* name;
        std::string bad; // the value of q2
    } cases[] = {{"latin1", "caf\xE9"}, {"cutInsideACharacter", "\xE5\xB1"}, {"surrogate", "\xED\xA0\x80"},
                 {"overlong", "\xC0\xAF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the level 3 table loaded for the previous case would answer, and the new
        // file would never be opened.
        yomineko::resetDataStringTables();
        dir.write("data/question3.txt", "q1=\xE5\xB1\xB1;q2=" + c.bad + ";q3=three;");
        LogCapture log;
        EXPECT_STREQ(yomineko::DataString("q1", 3, nullptr), "\xE5\xB1\xB1");
        EXPECT_EQ(yomineko::DataString("q2", 3, nullptr), nullptr);
        EXPECT_STREQ(yomineko::DataString("q3", 3, nullptr), "three");
        // Three lookups but one line: the complaint belongs to loading the file, which only the
        // first lookup does.
        EXPECT_EQ(log.count("question3.txt is not UTF-8"), 1);
    }
    yomineko::resetDataStringTables();
    dir.write("data/question3.txt", "q1=\xE5\xB1\xB1;");
    LogCapture log;
    EXPECT_STREQ(yomineko::DataString("q1", 3, nullptr), "\xE5\xB1\xB1");
    EXPECT_EQ(log.count("UTF-8"), 0) << "a sound file says nothing";
}

TEST_F(ContentTest, LevelsOutsideOneToTenReadNothing) {
    // Files for 0 and 11 do exist, so the fallback below comes from the level being out of range
    // and not from a missing file.
    dir.write("data/question0.txt", "q1=zero;");
    dir.write("data/question11.txt", "q1=eleven;");
    for (int level : {0, 11, -1}) {
        LogCapture log;
        EXPECT_STREQ(yomineko::DataString("q1", level, "fb"), "fb");
        // Stops the test here on a mismatch, since the next line indexes the first element.
        ASSERT_EQ(log.sink().lines.size(), 1u);
        EXPECT_EQ(log.sink().lines[0].text, "level open" + std::to_string(level));
    }
}

TEST_F(ContentTest, EachLevelLoadsOnceAndOnItsOwn) {
    dir.write("data/question1.txt", "q1=one;");
    dir.write("data/question2.txt", "q1=two;q2=only2;");
    {
        LogCapture log;
        EXPECT_STREQ(yomineko::DataString("q1", 1, nullptr), "one");
        EXPECT_STREQ(yomineko::DataString("q1", 1, nullptr), "one");
        // The "level open" line comes with every lookup, the "level is" line only when a load is
        // tried; the pair shows that the second lookup used the table in memory.
        EXPECT_EQ(log.exactly("level open1"), 2);
        EXPECT_EQ(log.exactly("level is 1"), 1);
    }
    EXPECT_STREQ(yomineko::DataString("q1", 2, nullptr), "two");
    // Level 2 is loaded by now and has a q2, yet level 1 must not find it.
    EXPECT_EQ(yomineko::DataString("q2", 1, nullptr), nullptr);
    EXPECT_STREQ(yomineko::DataString("q2", 2, nullptr), "only2");
    // A changed file is not read again.
    dir.write("data/question1.txt", "q1=changed;");
    EXPECT_STREQ(yomineko::DataString("q1", 1, nullptr), "one");
}

// A failed load adds "data" to the search paths if it is absent. Three failed tries must add it
// once, and a level that does exist is then found through it.
TEST_F(ContentTest, MissingLevelRetriesWithoutGrowingTheSearchPaths) {
    dir.write("data/question3.txt", "q1=three;");
    files.setSearchPaths({"item"}); // "data" not there yet
    for (int i = 0; i < 3; ++i) {
        LogCapture log;
        EXPECT_STREQ(yomineko::DataString("q1", 4, "fb"), "fb");
        EXPECT_EQ(log.exactly("level is 4"), 1); // tried again every time
    }
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{"item", "data"}));
    EXPECT_STREQ(yomineko::DataString("q1", 3, nullptr), "three");
    EXPECT_EQ(files.getSearchPaths().size(), 2u);
}

// A table with no entries counts as not loaded, so the next lookup opens the file again. That is
// how level 6 picks up its entry without a reset.
TEST_F(ContentTest, EmptyOrEntrylessFilesLeaveTheTableEmpty) {
    dir.write("data/question5.txt", "");
    dir.write("data/question6.txt", "no separators at all");
    EXPECT_STREQ(yomineko::DataString("q1", 5, "fb"), "fb");
    EXPECT_STREQ(yomineko::DataString("no separators at all", 6, "fb"), "fb");
    // Filled in later, a file with entries is then read.
    dir.write("data/question6.txt", "q1=now;");
    EXPECT_STREQ(yomineko::DataString("q1", 6, "fb"), "now");
}

TEST_F(ContentTest, HostileBytesNeverBreakTheReader) {
    // Separators, quotes, blanks, NULs and high bytes in a fixed pseudo-random mix.
    const char alphabet[] = {';', '=', '"', '\'', ' ', '\n', '\0', 'q', '1', '\xE3', '\x81', '\xFF', '\f', '\\'};
    std::string junk;
    // The unsigned arithmetic wraps at 32 bits, so the junk is the same on each run. The upper
    // half is used because the low bits of such a generator repeat quickly. The first step gives
    // 87628868; shifted by 16 that is 1337, and 1337 % 14 = 7 picks 'q'.
    uint32_t x = 12345;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1664525u + 1013904223u;
        junk += alphabet[(x >> 16) % sizeof alphabet];
    }
    // The leading semicolon closes whatever piece the junk ended in, so the last entry starts
    // cleanly.
    dir.write("data/question7.txt", junk + ";q1=still here;");
    // A key can't hold the separator, so this lookup must miss whatever the junk contains.
    EXPECT_STREQ(yomineko::DataString("q1=", 7, "fb"), "fb");
    const char* v = yomineko::DataString("q1", 7, nullptr);
    ASSERT_NE(v, nullptr); // some entry for q1 exists; the junk itself decides which one
    EXPECT_EQ(std::string(v).find_first_of(";="), std::string::npos);
}

// One row: the device's language code, the text expected from the chosen folder, and whether the
// "lang is chinese" line must be logged.
struct LanguageCase {
    const char* code;
    const char* expected;
    bool chineseLine;
};

class LocalizedByLanguage : public ContentTest, public ::testing::WithParamInterface<LanguageCase> {};

// Each folder's file holds a different value under the same key, so the text returned tells which
// folder was read.
TEST_P(LocalizedByLanguage, DeviceLanguagePicksTheFolder) {
    dir.write("ja.lproj/Localizable.strings", "\"language\" = \"ja\";\n");
    dir.write("en.lproj/Localizable.strings", "\"language\" = \"en\";\n");
    dir.write("zh-Hans.lproj/Localizable.strings", "\"language\" = \"zh\";\n");
    eng::Device::setLanguageCode(GetParam().code);
    LogCapture log;
    EXPECT_STREQ(yomineko::LocalizedString("language", nullptr), GetParam().expected);
    EXPECT_EQ(log.exactly("lang is chinese"), GetParam().chineseLine ? 1 : 0);
    // The folder goes at the end, after the start-up paths.
    EXPECT_EQ(files.getSearchPaths().size(), 4u);
    // Fixed for the rest of the process: a language change does nothing.
    eng::Device::setLanguageCode("fr");
    // "fr" by itself leads to the English file, so in the ja and zh rows a second read would show
    // up as "en".
    EXPECT_STREQ(yomineko::LocalizedString("language", nullptr), GetParam().expected);
}

// A code with region and encoding still selects Japanese; an unlisted language and an empty code
// both fall to English.
INSTANTIATE_TEST_SUITE_P(Languages, LocalizedByLanguage,
                         ::testing::Values(LanguageCase{"ja", "ja", false}, LanguageCase{"ja_JP.UTF-8", "ja", false},
                                           LanguageCase{"en", "en", false}, LanguageCase{"fr", "en", false},
                                           LanguageCase{"zh", "zh", true}, LanguageCase{"", "en", false}));

TEST_F(ContentTest, StringsFileEdgeCases) {
    eng::Device::setLanguageCode("en");
    // The reader knows neither comments nor quoting. The opening comment becomes part of the first
    // key, so "first" is not found; the semicolon inside "a;b" ends the entry, leaving a; the
    // backslash and n of "esc" stay two characters. Newlines around a key or value are trimmed,
    // and the last entry needs no semicolon.
    dir.write("en.lproj/Localizable.strings",
              "/* Strings of the game */\n"
              "\"first\" = \"commented\";\n"
              "\"abc\" = \"a=b=c\";\n"
              "a=b=c;\n"
              "\"quote\" = \"he said 'hi'\";\n"
              "\"semi\" = \"a;b\";\n"
              "\"dup\" = \"1\";\n\"dup\" = \"2\";\n"
              "\"empty\" = \"\";\n"
              "\"blank\" = \"   \";\n"
              "\"esc\" = \"a\\nb\";\n"
              "x==y;\n"
              "\"multi\"\n=\n\"line\";two=2;last=end");
    struct Case {
        const char* key;
        std::string expected;
    } cases[] = {
        {"first", "<fb>"},
        {"abc", "a"},
        {"a", "b"},
        {"quote", "he said 'hi"},
        {"semi", "a"},
        {"dup", "1"},
        {"empty", "<fb>"},
        {"blank", "<fb>"},
        {"esc", "a\\nb"},
        {"x", "y"},
        {"multi", "line"},
        {"two", "2"},
        {"last", "end"},
    };
    for (const auto& c : cases) EXPECT_EQ(str(yomineko::LocalizedString(c.key, "<fb>")), c.expected) << c.key;
    EXPECT_EQ(yomineko::LocalizedString("nothing", nullptr), nullptr);
}

// The language value becomes part of picture names: one that climbs out of the resource tree
// or names a folder is refused for them, with a log line.
TEST_F(ContentTest, ALanguageValueThatLeavesTheTreeIsNotUsedInPictureNames) {
    eng::Device::setLanguageCode("en");
    struct Case {
        const char* value;
        const char* used;
        int lines;
    } cases[] = {
        {"en", "en", 0}, {"ja", "ja", 0}, {"../../../outside", "en", 1}, {"/etc/passwd", "en", 1},
        {"en/../..", "en", 1}, {"..", "en", 1}, {"x/y", "en", 1},
    };
    for (const auto& c : cases) {
        dir.write("en.lproj/Localizable.strings", std::string("\"language\" = \"") + c.value + "\";\n");
        // The strings table is kept once loaded, so each rewritten file needs a reset before it is
        // read.
        yomineko::resetLocalizedStringTable();
        LogCapture log;
        EXPECT_EQ(yomineko::languageForPictures("dialog"), c.used) << c.value;
        EXPECT_EQ(log.count("is not a plain name"), c.lines) << c.value;
        // The pictures listed ahead of the dialog and the page are named the same way.
        eng::AssetList assets;
        yomineko::ModalLayer::listAssetsOfOpening(assets);
        yomineko::WebView::listAssetsOfOpening(assets);
        // Counts the names carrying the accepted language across both listings, which share one
        // list; the comparison adds 0 or 1 per picture.
        int named = 0;
        for (const std::string& picture : assets.getPictures()) {
            EXPECT_EQ(picture.find(".."), std::string::npos) << picture;
            named += picture.find(std::string("_") + c.used + ".png") != std::string::npos;
        }
        EXPECT_EQ(named, 3) << c.value;
    }
}

// The mark's bytes are not trimmed, so they stick to the first key only and "other" still reads.
// In the UTF-16 text a zero byte follows each character, so no key equals the plain "language".
TEST_F(ContentTest, ByteOrderMarkAndUtf16GiveNoPlainKey) {
    eng::Device::setLanguageCode("ja");
    dir.write("ja.lproj/Localizable.strings", "\xEF\xBB\xBF\"language\" = \"ja\";\n\"other\" = \"ok\";");
    EXPECT_EQ(yomineko::LocalizedString("language", nullptr), nullptr);
    EXPECT_STREQ(yomineko::LocalizedString("other", nullptr), "ok");

    // The first file did load an entry, so its table would otherwise stay and the UTF-16 file
    // would not be read.
    yomineko::resetLocalizedStringTable();
    std::string utf16 = "\xFF\xFE";
    for (char ch : std::string("\"language\" = \"ja\";")) {
        utf16 += ch;
        utf16 += '\0';
    }
    dir.write("ja.lproj/Localizable.strings", utf16);
    EXPECT_EQ(yomineko::LocalizedString("language", nullptr), nullptr);
}

// The language folder joins the search paths even though its file is missing, but only once over
// three tries. The failure isn't remembered: once the file exists, the next lookup reads it.
TEST_F(ContentTest, MissingStringsFileRetriesWithoutGrowingTheSearchPaths) {
    eng::Device::setLanguageCode("ja");
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(yomineko::LocalizedString("language", "fb"), "fb");
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{"item", "data", "images", "ja.lproj"}));
    dir.write("ja.lproj/Localizable.strings", "language=ja;");
    EXPECT_STREQ(yomineko::LocalizedString("language", "fb"), "ja");
}

} // namespace
