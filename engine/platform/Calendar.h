#pragma once

#include <functional>

namespace eng {

// The device's local date, as the number of days since 1970-01-01 (day 0). The game reads
// the date only through here; hosts may install their own source (the QA driver a fixed,
// scriptable day), otherwise the system's local date is used.
class Calendar {
public:
    using Source = std::function<int()>;

    Calendar() = delete;

    static int today();
    // Replaces the date source; an empty function restores the system's local date.
    static void setSource(Source source);

    // Day number of a calendar date (proleptic Gregorian; month 1-12, day 1-31).
    static int dayOf(int year, int month, int day);
    // The calendar date of a day number.
    static void dateOf(int dayNumber, int& year, int& month, int& day);
    // Parses "YYYY-MM-DD" into a day number; false (out untouched) for anything else or a
    // date that does not exist.
    static bool parse(const char* text, int& dayNumber);
};

} // namespace eng
