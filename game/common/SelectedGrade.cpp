/*
 * Reads the saved grade and, when that value is no grade, saves the first grade over it, so that
 * callers get a usable one and later loads find it.
 */
#include "game/common/SelectedGrade.h"

#include "engine/base/Log.h"
#include "game/common/Curriculum.h"
#include "game/common/SaveData.h"
#include "game/common/SaveKeys.h"

namespace yomineko {

int loadSelectedGrade() {
    const int grade = SaveData::loadInt(keys::kSelectedGrade);
    if (curriculum::isGrade(grade)) return grade;
    eng::log("selectedGrade %d is not a grade, grade %d saved in its place", grade, curriculum::kFirstGrade);
    SaveData::saveInt(keys::kSelectedGrade, curriculum::kFirstGrade);
    return curriculum::kFirstGrade;
}

} // namespace yomineko
