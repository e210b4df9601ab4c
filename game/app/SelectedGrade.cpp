#include "game/app/SelectedGrade.h"

#include "engine/base/Log.h"
#include "game/app/Curriculum.h"
#include "game/app/SaveData.h"
#include "game/app/SaveKeys.h"

namespace yomineko {

int loadSelectedGrade() {
    const int grade = SaveData::loadInt(keys::kSelectedGrade);
    if (curriculum::isGrade(grade)) return grade;
    eng::log("selectedGrade %d is not a grade, grade %d saved in its place", grade, curriculum::kFirstGrade);
    SaveData::saveInt(keys::kSelectedGrade, curriculum::kFirstGrade);
    return curriculum::kFirstGrade;
}

} // namespace yomineko
