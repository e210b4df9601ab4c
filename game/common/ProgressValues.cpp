#include "game/common/ProgressValues.h"

#include <cstdint>
#include <variant>
#include <vector>

#include "engine/platform/Calendar.h"
#include "game/common/Curriculum.h"
#include "game/common/SaveKeys.h"

namespace yomineko {
namespace {

struct Span {
    int32_t low, high;
};

// The last day a date text can name (9999-12-31); day numbers beyond it are no day.
const int32_t kLastDay = eng::Calendar::dayNumber(9999, 12, 31);
// More than a child can answer or miss in a lifetime of play.
constexpr int32_t kMostCount = 1000000;

constexpr Span kGrade{curriculum::kFirstGrade, curriculum::kLastGrade};
constexpr Span kDrill{1, curriculum::kDrillsPerGrade};
constexpr Span kQuestion{1, curriculum::kQuestionsPerDrill};
constexpr Span kFishTag{1000, 1000 + curriculum::kFishPerQuestion - 1};
constexpr Span kFlag{0, 1};

struct KeyRange {
    const char* format;           // the catalogue's key, %d for each placeholder
    std::vector<Span> placeholders;
    Span value;
};

const std::vector<KeyRange>& table() {
    static const std::vector<KeyRange> t = {
        {keys::kSelectedGrade, {}, {0, curriculum::kLastGrade}},
        {keys::kSelectedDrill, {}, {0, curriculum::kDrillsPerGrade}},
        {keys::kWhereFrom, {}, {0, 3}},
        {keys::kNot568, {}, {0, 2}},
        {keys::kBack, {}, kFlag},
        {keys::kGuide, {}, kFlag},
        {keys::kReviewPlay, {}, kFlag},
        {keys::kGentleMode, {}, kFlag},
        {keys::kQuestionClearFormat, {kGrade, kDrill, kQuestion}, kFlag},
        {keys::kDrillLevelFormat, {kGrade, kDrill}, {0, curriculum::kTopLevel}},
        {keys::kGradeClearFormat, {kGrade}, kFlag},
        {keys::kCatStatusFormat, {kGrade}, {0, 11}},
        {keys::kOldTotalScoreFormat, {kGrade}, {0, curriculum::kPointsPerGrade}},
        {keys::kOldTotalFormat, {kGrade}, {0, 9}},
        {keys::kFishSelectedFormat, {kFishTag}, kFlag},
        {keys::kAnsweredOnDayFormat, {{0, kLastDay}}, {0, kMostCount}},
        {keys::kReviewMissesFormat, {kGrade, kDrill, kQuestion}, {0, kMostCount}},
        {keys::kReviewLastMissFormat, {kGrade, kDrill, kQuestion}, {0, kLastDay}},
        {keys::kReviewBoxFormat, {kGrade, kDrill, kQuestion}, {0, 6}},
        {keys::kReviewBoxDayFormat, {kGrade, kDrill, kQuestion}, {0, kLastDay}},
    };
    return t;
}

// Matches key against format, each %d a plain decimal (no sign, no leading zero) in its span.
bool matches(const std::string& key, const KeyRange& range) {
    size_t k = 0, slot = 0;
    for (const char* f = range.format; *f; ++f) {
        if (f[0] == '%' && f[1] == 'd') {
            ++f;
            const size_t start = k;
            int64_t n = 0;
            while (k < key.size() && key[k] >= '0' && key[k] <= '9' && k - start < 10) n = n * 10 + (key[k++] - '0');
            if (k == start || (key[start] == '0' && k - start > 1) || slot >= range.placeholders.size()) return false;
            const Span s = range.placeholders[slot++];
            if (n < s.low || n > s.high) return false;
        } else {
            if (k >= key.size() || key[k] != *f) return false;
            ++k;
        }
    }
    return k == key.size() && slot == range.placeholders.size();
}

} // namespace

std::string progressValueProblem(const std::string& key, const eng::UserStore::Value& value) {
    for (const KeyRange& range : table()) {
        if (!matches(key, range)) continue;
        const auto* v = std::get_if<int32_t>(&value);
        if (!v) return key + " is not a whole number";
        if (*v < range.value.low || *v > range.value.high)
            return key + " = " + std::to_string(*v) + " is outside " + std::to_string(range.value.low) + "-" +
                   std::to_string(range.value.high);
        return {};
    }
    return "no progress key is named " + key;
}

} // namespace yomineko
