/*
 * Lists a grade's record keys: four for the whole grade, then each drill's level followed by its
 * question flags, 4 + 30 * (1 + 10) = 334 in all.
 */
#include "game/common/RecordKeys.h"

#include "engine/base/StringFormat.h"
#include "game/common/Curriculum.h"

namespace yomineko::keys {

std::vector<std::string> gradeRecordKeys(int g) {
    std::vector<std::string> k = {eng::format(kOldTotalFormat, g), eng::format(kOldTotalScoreFormat, g),
                                  eng::format(kCatStatusFormat, g), eng::format(kGradeClearFormat, g)};
    // Drills and questions count from 1 in the keys, so both loops include their upper bound.
    for (int d = 1; d <= curriculum::kDrillsPerGrade; ++d) {
        k.push_back(eng::format(kDrillLevelFormat, g, d));
        for (int q = 1; q <= curriculum::kQuestionsPerDrill; ++q) k.push_back(eng::format(kQuestionClearFormat, g, d, q));
    }
    return k;
}

} // namespace yomineko::keys
