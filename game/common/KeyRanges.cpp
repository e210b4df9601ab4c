#include "game/common/KeyRanges.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/base/Log.h"
#include "engine/platform/Calendar.h"
#include "game/common/Curriculum.h"
#include "game/common/SaveKeys.h"
#include "game/common/WhereFrom.h"

namespace yomineko::keys {

// Counts far beyond any play (a question answered every second for eleven days).
static_assert(kMostCount < INT32_MAX);

namespace {
// Child ids are handed out one by one and never reused; this many is beyond any device.
constexpr int32_t kMostChildId = 1000000;
// The most children a device has (Family.h keeps the same number).
constexpr int32_t kMostChildren = 4;

constexpr KeyRange kRanges[] = {
    // No grade: the screens play the first one (and store it, SelectedGrade.h).
    {kSelectedGrade, 0, curriculum::kLastGrade, 0, false},
    {kSelectedDrill, 0, curriculum::kDrillsPerGrade, kNearest, false},
    {kWhereFrom, 0, whereFrom::kQuiz, 0, false},
    {kNot568, 0, 2, kNearest, false},
    {kBack, 0, 1, kNearest, false},
    {kGuide, 0, 1, kNearest, false},
    {kQuestionClearFormat, 0, 1, kNearest, false},
    // A stamp no drill can earn: the drill counts as unplayed.
    {kDrillLevelFormat, 0, curriculum::kTopLevel, 0, false},
    {kGradeClearFormat, 0, 1, kNearest, false},
    {kCatStatusFormat, 0, 11, kNearest, false},
    {kOldTotalScoreFormat, 0, curriculum::kPointsPerGrade, kNearest, false},
    {kOldTotalFormat, 0, 9, 0, false},
    {kFishSelectedFormat, 0, 1, kNearest, false},
    {kAnsweredOnDayFormat, 0, kMostCount, kNearest, false},
    {kChildCount, 0, kMostChildren, 0, false},
    {kChildActive, 0, kMostChildren, 0, false},
    {kChildNextId, 0, kMostChildId, 0, false},
    // An id out of range names no store: the child is left out and the list rebuilt.
    {kChildIdFormat, 0, kMostChildId, 0, false},
    {kChildColourFormat, 0, kMostChildren - 1, 0, false},
    {kRemovingChildFormat, 0, 1, 0, false},
    {kReviewMissesFormat, 0, kMostCount, kNearest, false},
    {kReviewLastMissFormat, 0, 0, kNearest, true},
    // A box no card can be in: the word is missed again, so it comes back tomorrow.
    {kReviewBoxFormat, 0, 6, 1, false},
    {kReviewBoxDayFormat, 0, 0, kNearest, true},
    {kReviewPlay, 0, 1, 0, false},
    {kGentleMode, 0, 1, 0, false},
};

// key is format with each %d a decimal integer (an optional minus, then digits).
bool matches(const char* format, const std::string& key) {
    size_t k = 0;
    for (const char* f = format; *f; ++f) {
        if (f[0] == '%' && f[1] == 'd') {
            ++f;
            if (k < key.size() && key[k] == '-') ++k;
            const size_t digits = k;
            while (k < key.size() && std::isdigit(static_cast<unsigned char>(key[k]))) ++k;
            if (k == digits) return false;
            continue;
        }
        if (k >= key.size() || key[k] != *f) return false;
        ++k;
    }
    return k == key.size();
}

int32_t highOf(const KeyRange& r, int today) { return r.day ? std::max(today, 0) : r.hi; }
} // namespace

const KeyRange* rangeOf(const std::string& key) {
    for (const KeyRange& r : kRanges)
        if (matches(r.format, key)) return &r;
    return nullptr;
}

bool isSound(const KeyRange& r, int32_t value, int today) { return value >= r.lo && value <= highOf(r, today); }

int32_t soundValue(const std::string& key, int32_t value, int today) {
    const KeyRange* r = rangeOf(key);
    if (!r || isSound(*r, value, today)) return value;
    if (r->outside != kNearest) return r->outside;
    return value < r->lo ? r->lo : highOf(*r, today);
}

int32_t soundValue(const std::string& key, int32_t value) {
    const int today = eng::Calendar::today();
    const int32_t sound = soundValue(key, value, today);
    if (sound != value) {
        static auto* logged = new std::set<std::string>();
        if (logged->insert(key).second)
            eng::log("%s holds %d, read as %d", key.c_str(), static_cast<int>(value), static_cast<int>(sound));
    }
    return sound;
}

} // namespace yomineko::keys
