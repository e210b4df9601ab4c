#include "game/common/ProgressValues.h"

#include <cstdint>
#include <cstring>
#include <variant>
#include <vector>

#include "engine/platform/Calendar.h"
#include "game/common/Curriculum.h"
#include "game/common/KeyRanges.h"
#include "game/common/SaveKeys.h"

namespace yomineko {
namespace {

struct Span {
    int64_t low, high;
};

constexpr Span kGrade{curriculum::kFirstGrade, curriculum::kLastGrade};
constexpr Span kDrill{1, curriculum::kDrillsPerGrade};
constexpr Span kQuestion{1, curriculum::kQuestionsPerDrill};
constexpr Span kFishTag{1000, 1000 + curriculum::kFishPerQuestion - 1};
constexpr Span kAnyDay{0, INT32_MAX};

// What the placeholders of a catalogue key stand for: (grade, drill, question) in that order,
// but a fish tag or a day for the two keys named by one.
std::vector<Span> placeholdersOf(const char* format) {
    if (std::strcmp(format, keys::kFishSelectedFormat) == 0) return {kFishTag};
    if (std::strcmp(format, keys::kAnsweredOnDayFormat) == 0) return {kAnyDay};
    std::vector<Span> spans;
    for (const char* f = format; (f = std::strstr(f, "%d")); f += 2) spans.push_back(spans.empty() ? kGrade : spans.size() == 1 ? kDrill : kQuestion);
    return spans;
}

// key against format: each %d a plain decimal (no sign, no leading zero) within its span.
bool placeholdersInRange(const std::string& key, const char* format) {
    const std::vector<Span> spans = placeholdersOf(format);
    size_t k = 0, slot = 0;
    for (const char* f = format; *f; ++f) {
        if (f[0] == '%' && f[1] == 'd') {
            ++f;
            const size_t start = k;
            int64_t n = 0;
            while (k < key.size() && key[k] >= '0' && key[k] <= '9' && k - start < 11) n = n * 10 + (key[k++] - '0');
            if (k == start || (key[start] == '0' && k - start > 1) || slot >= spans.size()) return false;
            if (n < spans[slot].low || n > spans[slot].high) return false;
            ++slot;
        } else {
            if (k >= key.size() || key[k] != *f) return false;
            ++k;
        }
    }
    return k == key.size();
}

} // namespace

std::string progressValueProblem(const std::string& key, const eng::UserStore::Value& value) {
    const keys::KeyRange* range = keys::rangeOf(key);
    if (!range || !placeholdersInRange(key, range->format)) return "no progress key is named " + key;
    const auto* v = std::get_if<int32_t>(&value);
    if (!v) return key + " is not a whole number";
    // A day's grace: the file may come from a device whose date is already tomorrow.
    const int today = eng::Calendar::today() + 1;
    if (!keys::isSound(*range, *v, today))
        return key + " = " + std::to_string(*v) + " is outside " + std::to_string(range->lo) + "-" +
               std::to_string(range->day ? today : range->hi);
    return {};
}

} // namespace yomineko
