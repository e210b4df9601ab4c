/*
 * Turns one child's progress into checksummed JSON text and back, without touching a store or the
 * disk. write() lays the fields out, then signs them through checksumOf; read() tests size, shape,
 * mark, format version and checksum in that order before it looks at the child, the date and each
 * progress entry. Both directions sum the same sorted, compact form, so a change to checksumOf
 * must suit files already written. read() fills a local ProgressFile and hands it over only once
 * everything has passed.
 */
#include "game/common/ProgressFile.h"

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/base/Checksum.h"
#include "engine/platform/Calendar.h"
#include "game/common/SaveKeys.h"

namespace yomineko {
namespace {

using nlohmann::json;

// The file's fields, in the order docs/progress-file.md lists them.
constexpr const char* kMarkField = "yomineko";
constexpr const char* kMarkValue = "progress";
constexpr const char* kFormatField = "format";
constexpr const char* kGameField = "game";
constexpr const char* kChildField = "child";
constexpr const char* kNameField = "name";
constexpr const char* kColourField = "colour";
constexpr const char* kMadeField = "made";
constexpr const char* kProgressField = "progress";
constexpr const char* kChecksumField = "checksum";
constexpr const char* kCrc32Field = "crc32";
// How much of a strange key a message repeats.
constexpr size_t kKeyShownChars = 40;
constexpr size_t kNameMaxChars = 10;

// What the checksum covers: every field but the checksum, as compact JSON with its keys in
// byte order (nlohmann's json keeps objects sorted), so spacing and field order in the file
// do not matter and any change of a value does.
std::string checksumOf(json content) {
    // content is a copy, so the caller keeps its checksum field; when write() calls, there is none
    // yet and the erase does nothing.
    content.erase(kChecksumField);
    // Eight hex digits and the closing zero. The padding matters because read() compares the sums
    // as text: 0x1a2b must give "00001a2b".
    char text[9];
    std::snprintf(text, sizeof text, "%08" PRIx32, eng::crc32Of(content.dump()));
    return text;
}

// Picks the store type from the JSON type, the reverse of the visit in write(). Null, arrays,
// objects and integers beyond 32 bits give false.
bool valueOf(const json& j, eng::UserStore::Value& out) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) {
        // Unsigned numbers count as integers here too. Clamping keeps 18446744073709551615 from
        // turning into -1 and slipping through the 32-bit range test below.
        const int64_t n = j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                              ? INT64_MAX
                              : j.get<int64_t>();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(n);
    } else if (j.is_number_float()) out = j.get<float>();
    else if (j.is_string()) out = j.get<std::string>();
    else return false;
    return true;
}

std::string shownKey(const std::string& key) {
    return key.size() <= kKeyShownChars ? key : key.substr(0, kKeyShownChars) + "...";
}

// Counts UTF-8 characters and refuses control characters (names come from the name field,
// which keeps neither); the parser has already refused invalid UTF-8.
bool isCleanName(const std::string& name) {
    size_t chars = 0;
    // The bytes must be unsigned: as signed chars, those from 0x80 up would be negative and fail
    // the control character test.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return false;
        // Continuation bytes look like 10xxxxxx and are skipped, so "é" (0xc3 0xa9) counts once,
        // for its first byte.
        if ((c & 0xc0) != 0x80) ++chars;
    }
    return chars >= 1 && chars <= kNameMaxChars;
}

} // namespace

bool isDeviceKey(const std::string& key) {
    if (key == keys::kChildCount || key == keys::kChildActive || key == keys::kChildNextId) return true;
    // removingChild<id>: a child store being removed
    if (key.rfind("removingChild", 0) == 0) return true;
    // child<slot>_id / _name / _colour
    if (key.rfind("child", 0) != 0) return false;
    // Starts just past "child" and skips the slot digits: "child12_name" leaves "_name" and
    // matches, while "child_name" has no digits and does not. The slot's range is not tested.
    size_t i = 5;
    while (i < key.size() && key[i] >= '0' && key[i] <= '9') ++i;
    if (i == 5) return false;
    const std::string rest = key.substr(i);
    return rest == "_id" || rest == "_name" || rest == "_colour";
}

std::string ProgressFile::write() const {
    // Written in the order a reader looks for things; the checksum is taken over the same
    // fields as read back (sorted), so the order in the file does not matter.
    nlohmann::ordered_json content;
    content[kMarkField] = kMarkValue;
    content[kFormatField] = formatVersion;
    content[kGameField] = gameVersion;
    content[kChildField] = {{kNameField, childName}, {kColourField, childColour}};
    content[kMadeField] = eng::Calendar::dateText(madeOnDay);
    nlohmann::ordered_json progressJson = nlohmann::ordered_json::object();
    // Each value keeps its own JSON type, so valueOf can restore it: a float 1 is written as 1.0
    // and comes back a float, not an integer.
    for (const auto& [key, value] : progress) progressJson[key] = std::visit([](const auto& x) { return nlohmann::ordered_json(x); }, value);
    content[kProgressField] = std::move(progressJson);
    // Parsing the text back gives the sorted json that read() will have in hand, so both sums are
    // taken over identical bytes.
    content[kChecksumField] = {{kCrc32Field, checksumOf(json::parse(content.dump()))}};
    // One progress key a line: readable in any text editor, a few bytes more than compact.
    return content.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

ProgressFile::Refusal ProgressFile::read(const std::string& bytes, const ValueCheck& check, ProgressFile& out,
                                         std::string& why) {
    why.clear();
    if (bytes.size() > kMaxBytes) {
        why = "the file is " + std::to_string(bytes.size() / 1024) + " KB, more than a progress file can be (" +
              std::to_string(kMaxBytes / 1024) + " KB)";
        return Refusal::TooLarge;
    }
    // Nesting deeper than a progress file has is refused while parsing, so no input can
    // exhaust the stack.
    constexpr int kDeepest = 3;
    // The outermost object arrives with d = 0 and counts as depth 1; child, progress and checksum
    // are at depth 2, which leaves one level to spare.
    int depth = 0;
    bool tooDeep = false;
    json j = json::parse(
        bytes,
        [&](int d, json::parse_event_t event, json&) {
            if (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) {
                depth = d + 1;
                if (depth > kDeepest) tooDeep = true;
            }
            return !tooDeep;
        },
        false);
    // With exceptions turned off, broken text comes back as a discarded value. A bare number or an
    // array parses well but has no fields to find.
    if (tooDeep || j.is_discarded() || !j.is_object()) {
        why = "not a Yomineko progress file (not readable as one: damaged, cut short or another kind of file)";
        return Refusal::NotOurs;
    }
    const auto mark = j.find(kMarkField);
    if (mark == j.end() || *mark != kMarkValue) {
        why = "not a Yomineko progress file (it does not say it is one)";
        return Refusal::NotOurs;
    }
    const auto version = j.find(kFormatField);
    if (version == j.end() || !version->is_number_integer() || version->get<int64_t>() < 1) {
        why = "not a Yomineko progress file (no format version)";
        return Refusal::NotOurs;
    }
    // Tested before the checksum, so a file from a newer game asks for an update instead of being
    // called damaged, even if that format sums its content differently.
    if (version->get<int64_t>() > kFormatVersion) {
        why = "made by a newer game (file format " + version->dump() + "; this game reads up to " +
              std::to_string(kFormatVersion) + "): update the game first";
        return Refusal::NewerFormat;
    }
    const auto sum = j.find(kChecksumField);
    // The order of the tests matters: each one makes the next access valid, so a checksum of the
    // wrong type counts as missing.
    const bool hasSum = sum != j.end() && sum->is_object() && sum->contains(kCrc32Field) && (*sum)[kCrc32Field].is_string();
    if (!hasSum || (*sum)[kCrc32Field].get<std::string>() != checksumOf(j)) {
        why = hasSum ? "the checksum does not match: the file was changed or damaged after it was made"
                     : "the file has no checksum";
        return Refusal::ChecksumMismatch;
    }

    ProgressFile f;
    f.formatVersion = static_cast<int>(version->get<int64_t>());
    const auto game = j.find(kGameField);
    if (game != j.end() && game->is_string()) f.gameVersion = game->get<std::string>();
    const auto child = j.find(kChildField);
    if (child == j.end() || !child->is_object() || !child->contains(kNameField) || !(*child)[kNameField].is_string() ||
        !isCleanName((*child)[kNameField].get<std::string>())) {
        why = "the child's name is missing or not a name (1-10 characters, no control characters)";
        return Refusal::BadChild;
    }
    f.childName = (*child)[kNameField].get<std::string>();
    // A missing colour becomes null and fails the same integer test as one of the wrong type.
    const json colour = child->value(kColourField, json());
    if (!colour.is_number_integer() || colour.get<int64_t>() < 0 || colour.get<int64_t>() > 3) {
        why = "the child's colour is missing or not one of the four";
        return Refusal::BadChild;
    }
    f.childColour = static_cast<int>(colour.get<int64_t>());
    const json made = j.value(kMadeField, json());
    if (!made.is_string() || !eng::Calendar::parseDate(made.get<std::string>(), f.madeOnDay)) {
        why = "the date it was made is missing or not a date";
        return Refusal::BadChild;
    }
    const auto progress = j.find(kProgressField);
    if (progress == j.end() || !progress->is_object()) {
        why = "the file holds no progress";
        return Refusal::BadValue;
    }
    // A json object is a sorted map, so progress ends up in key order with no key twice, as the
    // header promises.
    for (const auto& [key, value] : progress->items()) {
        eng::UserStore::Value v;
        if (!valueOf(value, v)) {
            why = "the value of " + shownKey(key) + " is not a number, text or flag";
            return Refusal::BadValue;
        }
        if (isDeviceKey(key)) {
            why = shownKey(key) + " belongs to the device's list of children, not to a child's progress";
            return Refusal::BadValue;
        }
        // An empty check lets through any key that is not a device key.
        if (check) {
            const std::string problem = check(key, v);
            if (!problem.empty()) {
                // The check's own message may repeat the whole key, so a key over the limit gets a
                // general message with the key shortened.
                why = key.size() <= kKeyShownChars ? problem : "no progress key is named " + shownKey(key);
                return Refusal::BadValue;
            }
        }
        f.progress.emplace_back(key, std::move(v));
    }
    out = std::move(f);
    return Refusal::None;
}

std::string ProgressFile::fileName() const {
    std::string name;
    for (unsigned char c : childName)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c >= 0x80)
            name += static_cast<char>(c);
        else if (c == ' ')
            name += '_';
    if (name.empty()) name = "child";
    return "yomineko-" + name + "-" + eng::Calendar::dateText(madeOnDay) + ".yomineko";
}

} // namespace yomineko
