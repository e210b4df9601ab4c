#pragma once

#include "engine/platform/Calendar.h"

namespace eng {

// A calendar that shows the day it is set to until it is set again (QA driver, tests).
class FixedCalendar : public CalendarBackend {
public:
    explicit FixedCalendar(int day) : day_(day) {}
    int today() const override { return day_; }
    void setDay(int day) { day_ = day; }

private:
    int day_;
};

} // namespace eng
