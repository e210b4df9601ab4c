#pragma once

#include "engine/platform/Calendar.h"

namespace eng {

// Today from the system clock in the local time zone, read each time it is asked (a game
// left open over midnight sees the new day on the next screen).
class LocalCalendar : public CalendarBackend {
public:
    int today() const override;
};

} // namespace eng
