/*
 * Checks how a language code becomes one of the engine's language types, and how the default code
 * is taken from the locale variables of the environment. Both tests walk a table of inputs and
 * expected results. The second changes real environment variables, so its fixture saves them,
 * clears them and puts them back.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Letter case and whatever follows the second letter make no difference: "JA" and "ja_JP.UTF-8"
// are both Japanese. A code too short to match, such as "j", gives Other.
TEST(Device, LanguageCodeMapsOnItsFirstTwoLetters) {
    struct Case {
        const char* code;
        eng::LanguageType type;
    } cases[] = {
        {"ja", eng::LanguageType::Japanese},     {"ja_JP.UTF-8", eng::LanguageType::Japanese},
        {"JA", eng::LanguageType::Japanese},     {"zh", eng::LanguageType::Chinese},
        {"zh_TW", eng::LanguageType::Chinese},   {"zh-Hans", eng::LanguageType::Chinese},
        {"en", eng::LanguageType::English},      {"en_GB.UTF-8", eng::LanguageType::English},
        {"fr", eng::LanguageType::Other},        {"", eng::LanguageType::Other},
        {"j", eng::LanguageType::Other},         {"C", eng::LanguageType::Other},
    };
    for (const auto& c : cases) {
        eng::Device::setLanguageCode(c.code);
        // The getter returns the whole code as it was set; only the language type looks at the
        // first two letters.
        EXPECT_EQ(eng::Device::getLanguageCode(), c.code);
        EXPECT_EQ(eng::Device::getCurrentLanguage(), c.type) << c.code;
    }
    // The code is static state, so the last row of the table must not stay behind for other tests.
    eng::Device::setLanguageCode("");
}

class EnvironmentLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : kNames) {
            const char* v = std::getenv(n);
            // The text is copied because later changes to the environment may invalidate the
            // pointer from getenv. An empty optional means the variable was not set, which differs
            // from set but empty.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(n);
        }
    }
    void TearDown() override {
        // saved_ was filled in the order of kNames, so the index pairs each value with its name.
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i])
                ::setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
    }
    // Listed from strongest to weakest. The test below fills its values array in this same order.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

// The first variable that is not empty decides, even if it names no language: with LC_ALL "C" and
// LANG "ja_JP.UTF-8" the result is "en", not "ja".
TEST_F(EnvironmentLanguage, FirstSetVariableDecides) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "ja_JP.UTF-8", "ja"},
        {nullptr, "zh_CN.UTF-8", "ja_JP.UTF-8", "zh"},
        {"fr_FR.UTF-8", "zh_CN.UTF-8", "ja_JP.UTF-8", "fr"},
        {"", nullptr, "ja_JP.UTF-8", "ja"}, // empty counts as unset
        {"C", nullptr, "ja_JP.UTF-8", "en"},
        {"POSIX", nullptr, nullptr, "en"},
        {"C.UTF-8", nullptr, nullptr, "en"},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (size_t i = 0; i < 3; ++i) {
            // Each round sets or removes all three variables, so nothing from the row before
            // carries over.
            if (values[i])
                ::setenv(kNames[i], values[i], 1);
            else
                ::unsetenv(kNames[i]);
        }
        EXPECT_EQ(eng::Device::languageFromEnvironment(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

} // namespace
