#pragma once

#include "engine/platform/Calendar.h"

namespace eng {

// Today from the browser's clock in the user's time zone (new Date()), read each time it is
// asked: a page left open past midnight, or a tablet woken the next morning, sees the new
// day on the next screen built.
class BrowserCalendar : public CalendarBackend {
public:
    int today() const override;
};

} // namespace eng
