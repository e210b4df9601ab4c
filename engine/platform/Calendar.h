#pragma once

#include <memory>
#include <string>

namespace eng {

// Where today's date comes from: the host installs one (desktop: the local date; QA driver:
// a date it is told). Called on the main thread whenever a scene asks.
class CalendarBackend {
public:
    virtual ~CalendarBackend() = default;
    // Today as a day number (days since 1970-01-01 in the player's local calendar).
    virtual int today() const = 0;
};

// Today's date for the game. Game code asks here and never reads the clock itself; without
// an installed backend every day is kDefaultDay, so runs without a host repeat exactly.
class Calendar {
public:
    Calendar() = delete;

    // 2025-04-07, a Monday.
    static constexpr int kDefaultDay = 20185;

    // Takes ownership; null puts back the fixed default.
    static void install(std::unique_ptr<CalendarBackend> backend);
    static int today();

    // Day number of a proleptic Gregorian date; month 1-12, day 1-31 (not checked here).
    static int dayNumber(int year, int month, int day);
    // The date of a day number as "YYYY-MM-DD".
    static std::string dateText(int dayNumber);
    // "YYYY-MM-DD" of a real date (years 1970-9999) into its day number; false otherwise.
    static bool parseDate(const std::string& text, int& dayNumber);
};

} // namespace eng
