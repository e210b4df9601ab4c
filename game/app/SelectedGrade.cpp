/*
 * Reads the stored grade and repairs it on the way: a 0 or a 7 fails the range test, is logged and
 * is overwritten with 1.
 */
#include "game/app/SelectedGrade.h"

#include "engine/base/Log.h"
#include "game/app/SaveData.h"
#include "game/app/SaveKeys.h"

namespace yomineko {

namespace {
constexpr int kFirstGrade = 1, kLastGrade = 6;
}

int loadSelectedGrade() {
    const int grade = SaveData::loadInt(keys::kSelectedGrade);
    if (grade >= kFirstGrade && grade <= kLastGrade) return grade;
    eng::log("selectedGrade %d is not a grade, grade %d saved in its place", grade, kFirstGrade);
    SaveData::saveInt(keys::kSelectedGrade, kFirstGrade);
    return kFirstGrade;
}

} // namespace yomineko
