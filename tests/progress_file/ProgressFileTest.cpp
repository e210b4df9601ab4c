// The progress file's format: what is written reads back the same, and every kind of bad
// file is refused with its own reason and message.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "engine/base/Checksum.h"
#include "game/common/ProgressFile.h"
#include "game/common/ProgressValues.h"

namespace yomineko::test {
namespace {

using nlohmann::json;
using Refusal = ProgressFile::Refusal;

ProgressFile sample() {
    ProgressFile f;
    f.gameVersion = "1.0.0";
    f.childName = "はな";
    f.childColour = 2;
    // Days since 1 January 1970: 20185 is 7 April 2025, the date in the file names expected
    // further down.
    f.madeOnDay = 20185;
    // The values lie inside the ranges progressValueProblem accepts. The keys stand in byte order,
    // '-' before '_', and the round trip compares progress entry by entry, order included.
    f.progress = {{"catstatus1", 4},        {"question1-1", 3},        {"question1_1_1_is_clear", 1},
                  {"review1_2_3_box", 2},   {"review1_2_3_boxday", 20180}, {"selectedGrade", 1}};
    return f;
}

// A file whose checksum is right for content: for bad values that only the checks after
// the checksum can catch.
std::string signedFile(json content) {
    // The checksum covers the content without the checksum itself, in compact form with sorted
    // keys, so the field has to go before the dump is taken.
    content.erase("checksum");
    // Eight hex digits and the terminating zero; %08 pads, so 0x1a2b becomes 00001a2b.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08" PRIx32, eng::crc32Of(content.dump()));
    content["checksum"] = {{"crc32", hex}};
    return content.dump(1);
}

// json keeps object keys sorted, so a dump of this value has its fields in another order than
// write() gives.
json sampleJson() { return json::parse(sample().write()); }

// For tests that look at the verdict alone: the values read are dropped, and why takes the reason
// for use in a failure message.
Refusal readOf(const std::string& bytes, std::string& why) {
    ProgressFile out;
    return ProgressFile::read(bytes, progressValueProblem, out, why);
}

TEST(ProgressFile, WhatIsWrittenReadsBackTheSame) {
    const ProgressFile f = sample();
    ProgressFile back;
    std::string why;
    ASSERT_EQ(ProgressFile::read(f.write(), progressValueProblem, back, why), Refusal::None) << why;
    EXPECT_EQ(back.formatVersion, ProgressFile::kFormatVersion);
    EXPECT_EQ(back.gameVersion, f.gameVersion);
    EXPECT_EQ(back.childName, f.childName);
    EXPECT_EQ(back.childColour, f.childColour);
    EXPECT_EQ(back.madeOnDay, f.madeOnDay);
    EXPECT_EQ(back.progress, f.progress);
    // Self-describing: what it is and its version come first, readable as text.
    const std::string text = f.write();
    // rfind with position 0 can match at the start alone, so this is a starts-with test.
    EXPECT_EQ(text.rfind("{\n \"yomineko\": \"progress\",\n \"format\": 1,", 0), 0u) << text;
}

TEST(ProgressFile, SpacingAndFieldOrderDoNotMatterToTheChecksum) {
    std::string why;
    // Compact and with sorted fields here, spread out by four spaces in the next check. A checksum
    // over the raw bytes would refuse both.
    EXPECT_EQ(readOf(sampleJson().dump(), why), Refusal::None) << why;
    EXPECT_EQ(readOf(sampleJson().dump(4), why), Refusal::None) << why;
}

TEST(ProgressFile, EveryOneByteChangeIsRefused) {
    const std::string good = sample().write();
    for (size_t i = 0; i < good.size(); ++i) {
        // Spacing is free, but none of these flips turns one JSON blank into another: a space
        // (0x20) becomes 0x21, 0x30 or 0xA0, a newline (0x0A) becomes 0x0B, 0x1A or 0x8A. In a
        // digit, 0x01 gives a neighbour, such as 2 for 3, which is still valid JSON and is left to
        // the checksum.
        for (unsigned char bit : {0x01, 0x10, 0x80}) {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ bit);
            std::string why;
            EXPECT_NE(readOf(bad, why), Refusal::None) << "byte " << i << " ^ " << int(bit) << " taken";
        }
    }
}

// One row of the table: what names the case in a failure, refusal is the reason read() has to
// give.
struct BadFile {
    const char* what;
    std::string bytes;
    Refusal refusal;
    const char* message;  // a part of the message the parent sees
};

std::vector<BadFile> badFiles() {
    const std::string good = sample().write();
    // Signs the file again after the change, so the wrong value is not hidden behind a checksum
    // refusal.
    auto with = [](const char* key, json value) {
        json j = sampleJson();
        j["progress"][key] = std::move(value);
        return signedFile(j);
    };
    auto child = [](const char* field, json value) {
        json j = sampleJson();
        j["child"][field] = std::move(value);
        return signedFile(j);
    };
    // The checksum is left as it was and no longer fits, yet the expected answer is NewerFormat:
    // the version is judged before the checksum, so the parent is told about the newer game.
    json version99 = sampleJson();
    version99["format"] = 99;
    json checksumOff = sampleJson();
    checksumOff["checksum"]["crc32"] = "00000000";
    json noChecksum = sampleJson();
    noChecksum.erase("checksum");
    // Signed again in the table, so that the mark is the one thing wrong with it.
    json otherMark = sampleJson();
    otherMark["yomineko"] = "settings";
    // The six bytes of the name give way to the first two bytes of a three-byte character, and the
    // closing quote then breaks the sequence.
    std::string badUtf8 = good;
    badUtf8.replace(badUtf8.find("はな"), std::string("はな").size(), "\xe3\x81");
    std::string flipped = good;
    flipped.replace(flipped.find("\"question1-1\": 3"), 16, "\"question1-1\": 2");
    // Several rows are well-formed in all but one respect. Trailing blanks are legal JSON, so the
    // 10 MB row is about size alone; the 100000 nested lists are balanced and must still end in an
    // ordinary refusal; 4294967296 is 2^32, one more than 32 bits can hold.
    return {
        {"empty", "", Refusal::NotOurs, "not a Yomineko progress file"},
        {"cut in half", good.substr(0, good.size() / 2), Refusal::NotOurs, "not a Yomineko progress file"},
        {"a picture", std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR", Refusal::NotOurs, "not a Yomineko progress file"},
        {"other JSON", R"({"name": "x", "format": 1})", Refusal::NotOurs, "does not say it is one"},
        {"a list", "[1, 2, 3]", Refusal::NotOurs, "not a Yomineko progress file"},
        {"another file of ours", signedFile(otherMark), Refusal::NotOurs, "does not say it is one"},
        {"nested deeper than a progress file", std::string(100000, '[') + std::string(100000, ']'), Refusal::NotOurs,
         "not a Yomineko progress file"},
        {"one value changed", flipped, Refusal::ChecksumMismatch, "checksum does not match"},
        {"checksum off", checksumOff.dump(1), Refusal::ChecksumMismatch, "checksum does not match"},
        {"no checksum", noChecksum.dump(1), Refusal::ChecksumMismatch, "no checksum"},
        {"version 99", version99.dump(1), Refusal::NewerFormat, "newer game"},
        {"10 MB", good + std::string(10 * 1024 * 1024, ' '), Refusal::TooLarge, "more than a progress file can be"},
        {"invalid UTF-8 in the name", badUtf8, Refusal::NotOurs, "not a Yomineko progress file"},
        {"a name of 11 characters", child("name", "あいうえおかきくけこさ"), Refusal::BadChild, "name"},
        {"an empty name", child("name", ""), Refusal::BadChild, "name"},
        {"a control character in the name", child("name", "a\tb"), Refusal::BadChild, "name"},
        {"a fifth colour", child("colour", 4), Refusal::BadChild, "colour"},
        {"a stamp of 7", with("question1-1", 7), Refusal::BadValue, "question1-1 = 7 is outside 0-3"},
        {"a negative box", with("review1_2_3_box", -1), Refusal::BadValue, "review1_2_3_box = -1 is outside 0-6"},
        {"a stamp as text", with("question1-1", "3"), Refusal::BadValue, "question1-1 is not a whole number"},
        {"a flag as true", with("guide", true), Refusal::BadValue, "guide is not a whole number"},
        {"a fraction", with("catstatus1", 1.5), Refusal::BadValue, "catstatus1 is not a whole number"},
        {"a list as value", with("catstatus1", json::array({1})), Refusal::BadValue, "not a number, text or flag"},
        {"beyond 32 bits", with("catstatus1", 4294967296LL), Refusal::BadValue, "not a number, text or flag"},
        {"grade 7", with("question7-1", 1), Refusal::BadValue, "no progress key is named question7-1"},
        {"drill 01", with("question1-01", 1), Refusal::BadValue, "no progress key is named question1-01"},
        {"a key no game writes", with("coins", 1000), Refusal::BadValue, "no progress key is named coins"},
        {"the device's list of children", with("childCount", 4), Refusal::BadValue, "list of children"},
    };
}

TEST(ProgressFile, BadFilesAreRefusedEachWithItsMessage) {
    for (const BadFile& bad : badFiles()) {
        // Filled and marked beforehand, to show that a refused read leaves the caller's object
        // alone.
        ProgressFile out = sample();
        out.childName = "untouched";
        std::string why;
        EXPECT_EQ(ProgressFile::read(bad.bytes, progressValueProblem, out, why), bad.refusal) << bad.what << ": " << why;
        EXPECT_NE(why.find(bad.message), std::string::npos) << bad.what << ": " << why;
        EXPECT_EQ(out.childName, "untouched") << bad.what;
    }
}

TEST(ProgressFile, FileNameIsThePlainNameAndTheDay) {
    ProgressFile f = sample();
    EXPECT_EQ(f.fileName(), "yomineko-はな-2025-04-07.yomineko");
    // The dots and the slash are dropped and the space turns into an underscore, which keeps the
    // child's name inside a single path component.
    f.childName = "../Ann Lee";
    EXPECT_EQ(f.fileName(), "yomineko-Ann_Lee-2025-04-07.yomineko");
    // Nothing usable is left of this name, so the word child takes its place.
    f.childName = "/:*?";
    EXPECT_EQ(f.fileName(), "yomineko-child-2025-04-07.yomineko");
}

} // namespace
} // namespace yomineko::test
