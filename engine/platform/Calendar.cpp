/*
 * Serves the current day from an installable backend and converts between day numbers and dates by
 * integer arithmetic alone. dayNumber and dateText are inverses built on the same shifted
 * calendar, so a change to one must be matched in the other. parseDate checks its text before
 * handing the numbers to dayNumber.
 */
#include "engine/platform/Calendar.h"

#include <cstdio>

namespace eng {

namespace {
std::unique_ptr<CalendarBackend>& installed() {
    static auto* backend = new std::unique_ptr<CalendarBackend>();
    return *backend;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}
} // namespace

void Calendar::install(std::unique_ptr<CalendarBackend> backend) { installed() = std::move(backend); }

int Calendar::today() { return installed() ? installed()->today() : kDefaultDay; }

// Counts in 400-year eras that start on 1 March, so the leap day is the last of its year.
int Calendar::dayNumber(int year, int month, int day) {
    const int y = month <= 2 ? year - 1 : year;
    // Rounds down for negative years too: -1 gives era -1 and yearOfEra 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 2025-04-07 has era 5, yearOfEra 25, dayOfYear 37 and dayOfEra 9168, so 730485 + 9168 -
    // 719468 = 20185.
    return era * 146097 + dayOfEra - 719468;
}

std::string Calendar::dateText(int n) {
    const int z = n + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing; on an era's last day, 146096, this is 145999 / 365
    // = 399, not 400.
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int mp = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int month = mp < 10 ? mp + 3 : mp - 9;
    const int year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

bool Calendar::parseDate(const std::string& text, int& n) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    const int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(5, 2)), d = std::stoi(text.substr(8, 2));
    // The month is checked before daysInMonth uses it as an index; n stays untouched on failure.
    if (y < 1970 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
    n = dayNumber(y, m, d);
    return true;
}

} // namespace eng
