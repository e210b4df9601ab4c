#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/common/SaveKeys.h"

namespace yomineko::keys {

// Every key of grade g's record in its fixed order: oldtotal, oldTotalScore, catstatus,
// grade_isclear, then per drill its level and its ten question flags (334 keys). Deleting a
// grade's records writes 0 into each of them in this order.
std::vector<std::string> gradeRecordKeys(int grade);

// The four keys remembering the misses of one question; all absent or all written.
inline constexpr std::array<const char*, 4> kReviewFormats = {kReviewMissesFormat, kReviewLastMissFormat,
                                                              kReviewBoxFormat, kReviewBoxDayFormat};

} // namespace yomineko::keys
