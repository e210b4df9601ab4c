// The QA script language: how a script is cut into commands, and what is refused.

#include "hosts/headless/QaScript.h"

#include <gtest/gtest.h>

namespace yomineko::qa {
namespace {

// Checks the script parser and its number readers directly, with no session behind them. Scripts
// that should parse go through ScriptParses, which compares each command's line, name and
// arguments with a Parsed entry; those that should not go through ScriptRefused, which looks at
// the error message. Together the two tables pin down the grammar, so a change to the language
// shows up as a changed row.
struct Parsed {
    int line;
    std::string name;
    std::vector<std::string> args;
};

struct GoodCase {
    const char* script;
    std::vector<Parsed> commands;
};

// GoogleTest finds this by argument type and prints the script when a case fails, instead of the
// raw bytes of the struct.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << '"' << c.script << '"'; }

class ScriptParses : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ScriptParses, IntoTheseCommands) {
    std::vector<QaCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript(GetParam().script, commands, error)) << error;
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(commands.size(), GetParam().commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].line, GetParam().commands[i].line) << i;
        EXPECT_EQ(commands[i].name, GetParam().commands[i].name) << i;
        EXPECT_EQ(commands[i].args, GetParam().commands[i].args) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptParses,
    ::testing::Values(
        GoodCase{"", {}},
        GoodCase{"\n\n  # only a comment\n", {}},
        GoodCase{"launch", {{1, "launch", {}}}},
        GoodCase{"set selectedGrade 2; set selectedDrill 5;start quiz",
                 {{1, "set", {"selectedGrade", "2"}}, {1, "set", {"selectedDrill", "5"}}, {1, "start", {"quiz"}}}},
        GoodCase{"frames 3   # three steps; not a command\nwait 0.5\r\n",
                 {{1, "frames", {"3"}}, {2, "wait", {"0.5"}}}},
        GoodCase{"\n\ntap 10.5 -3\ndown 1 2;move 3 4;up 5 6",
                 {{3, "tap", {"10.5", "-3"}}, {4, "down", {"1", "2"}}, {4, "move", {"3", "4"}}, {4, "up", {"5", "6"}}}},
        // The text is the rest of the command; quotes keep ";" and "#" in it.
        GoodCase{"tap-text ね こ", {{1, "tap-text", {"ね こ"}}}},
        GoodCase{"tap-text \"a;b # c\"; frames 1", {{1, "tap-text", {"a;b # c"}}, {1, "frames", {"1"}}}},
        GoodCase{"tap-text \"say \\\"hi\\\"\"", {{1, "tap-text", {"say \"hi\""}}}},
        GoodCase{"tap-picture util/btn_close.png", {{1, "tap-picture", {"util/btn_close.png"}}}},
        GoodCase{"screenshot \"out dir/a.png\"\ntree t.json\nstore s.json",
                 {{1, "screenshot", {"out dir/a.png"}}, {2, "tree", {"t.json"}}, {3, "store", {"s.json"}}}},
        GoodCase{"background;foreground;expect-key back -1",
                 {{1, "background", {}}, {1, "foreground", {}}, {1, "expect-key", {"back", "-1"}}}}));

struct BadCase {
    const char* script;
    const char* line;    // "line N:" the message must start with
    const char* mention; // and a part of it
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << '"' << c.script << '"'; }

class ScriptRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(ScriptRefused, NamingTheLine) {
    std::vector<QaCommand> commands;
    std::string error;
    EXPECT_FALSE(parseScript(GetParam().script, commands, error));
    // rfind with position 0 can match at the very start only, so this is a "starts with" test;
    // find would also accept the line number further on in the message.
    EXPECT_EQ(error.rfind(GetParam().line, 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().mention), std::string::npos) << error;
}

// A good command ahead of the bad one does not help: "frames 1; tap-text" with an open quote is
// refused as a whole. Two loose words are an error for tap-picture, while tap-text takes the rest
// of its command as one text. 99999999999 does not fit in 32 bits and is refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptRefused,
    ::testing::Values(BadCase{"jump 3", "line 1:", "unknown command 'jump'"},
                      BadCase{"launch\n\nframes", "line 3:", "frames INT"},
                      BadCase{"frames 2 3", "line 1:", "frames INT"},
                      BadCase{"frames x", "line 1:", "'x' is not a whole number"},
                      BadCase{"frames -1", "line 1:", "negative"},
                      BadCase{"frames 1.5", "line 1:", "not a whole number"},
                      BadCase{"wait soon", "line 1:", "not a number"},
                      BadCase{"wait -1", "line 1:", "negative"},
                      BadCase{"wait inf", "line 1:", "not a number"},
                      BadCase{"set a", "line 1:", "set TEXT INT"},
                      BadCase{"set a 99999999999", "line 1:", "not a whole number"},
                      BadCase{"expect-key a b", "line 1:", "'b' is not a whole number"},
                      BadCase{"start title", "line 1:", "unknown scene 'title'"},
                      BadCase{"tap 1", "line 1:", "tap NUMBER NUMBER"},
                      BadCase{"tap-text", "line 1:", "tap-text TEXT"},
                      BadCase{"tap-picture a b", "line 1:", "tap-picture TEXT"},
                      BadCase{"screenshot", "line 1:", "screenshot TEXT"},
                      BadCase{"launch 1", "line 1:", "expected: launch"},
                      BadCase{"frames 1; tap-text \"open", "line 1:", "unclosed quote"},
                      BadCase{"frames 1\nframes 2; bogus", "line 2:", "bogus"}));

// The whole text must be a number. The standard strtol would skip the space in " 1" and stop at
// the letters of "12abc", and both are refused here. The range is checked at its edges: the lowest
// 32-bit value passes, and 2147483648, one above the highest, does not. For parseNumber an
// exponent is fine, but "nan" and empty text are not.
TEST(ScriptNumbers, StrictForms) {
    int i = 0;
    double d = 0;
    EXPECT_TRUE(parseInt32("-2147483648", i));
    EXPECT_EQ(i, -2147483648);
    EXPECT_FALSE(parseInt32("2147483648", i));
    EXPECT_FALSE(parseInt32("12abc", i));
    EXPECT_FALSE(parseInt32(" 1", i));
    EXPECT_TRUE(parseNumber("1e2", d));
    EXPECT_EQ(d, 100.0);
    EXPECT_FALSE(parseNumber("nan", d));
    EXPECT_FALSE(parseNumber("", d));
}

} // namespace
} // namespace yomineko::qa
