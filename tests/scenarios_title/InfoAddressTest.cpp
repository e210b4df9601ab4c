// The info page address: query values are percent-encoded so no identifier or version can
// change what the address asks for.

#include "game/title/InfoAddress.h"

#include <gtest/gtest.h>

namespace yomineko {
namespace {

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"X", "X"},
        {"1.0.4", "1.0.4"},
        {"jp.orvik.yomineko", "jp.orvik.yomineko"},
        {"a-b_c~d", "a-b_c~d"},
        {"a b", "a%20b"},
        {"a&ver=9", "a%26ver%3D9"},
        {"x#frag", "x%23frag"},
        {"1/2?3", "1%2F2%3F3"},
        {"100%", "100%25"},
        {"a+b", "a%2Bb"},
        {"読", "%E8%AA%AD"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(percentEncode(in), out) << in;
}

TEST(InfoPageAddress, BaseThenPageWithBothValues) {
    EXPECT_EQ(infoPageAddress("https://h.example", "X", "1.0.4"), "https://h.example/app.html?app=X&ver=1.0.4");
    EXPECT_EQ(infoPageAddress("https://h.example", "", ""), "https://h.example/app.html?app=&ver=");
    EXPECT_EQ(infoPageAddress("https://h.example", "a&ver=0#x", "1 β"),
              "https://h.example/app.html?app=a%26ver%3D0%23x&ver=1%20%CE%B2");
}

} // namespace
} // namespace yomineko
