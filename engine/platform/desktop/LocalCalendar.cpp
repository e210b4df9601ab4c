/*
 * Converts the system clock's time to a local day number, falling back to Calendar::kDefaultDay
 * when localtime_r fails.
 */
#include "engine/platform/desktop/LocalCalendar.h"

#include <ctime>

namespace eng {

int LocalCalendar::today() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return Calendar::kDefaultDay;
    return Calendar::dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

} // namespace eng
