#include "engine/platform/Calendar.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace eng {

namespace {
Calendar::Source& installed() {
    static Calendar::Source source;
    return source;
}

int systemToday() {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    return Calendar::dayOf(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}
} // namespace

int Calendar::today() {
    const Source& source = installed();
    return source ? source() : systemToday();
}

void Calendar::setSource(Source source) { installed() = std::move(source); }

// Days from civil date (Howard Hinnant's algorithm): exact for every Gregorian date.
int Calendar::dayOf(int year, int month, int day) {
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = static_cast<unsigned>((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int>(doe) - 719468;
}

void Calendar::dateOf(int dayNumber, int& year, int& month, int& day) {
    const int z = dayNumber + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe) + era * 400 + (month <= 2);
}

bool Calendar::parse(const char* text, int& dayNumber) {
    if (!text) return false;
    int y = 0, m = 0, d = 0, used = 0;
    if (std::sscanf(text, "%4d-%2d-%2d%n", &y, &m, &d, &used) != 3 || text[used] != '\0') return false;
    if (std::string(text).size() != 10 || y < 1970 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    const int n = dayOf(y, m, d);
    int y2, m2, d2;
    dateOf(n, y2, m2, d2);
    if (y2 != y || m2 != m || d2 != d) return false; // 2023-02-30 and the like
    dayNumber = n;
    return true;
}

} // namespace eng
