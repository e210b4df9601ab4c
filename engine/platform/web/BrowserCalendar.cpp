#include "engine/platform/web/BrowserCalendar.h"

#include <emscripten.h>

namespace eng {

namespace {

// The local date packed as year * 10000 + month * 100 + day; 0 when the clock gives none.
EM_JS(int, yk_browser_local_date, (), {
    var d = new Date();
    var y = d.getFullYear();
    if (!isFinite(y)) return 0;
    return y * 10000 + (d.getMonth() + 1) * 100 + d.getDate();
});

} // namespace

int BrowserCalendar::today() const {
    const int packed = yk_browser_local_date();
    const int year = packed / 10000, month = packed / 100 % 100, day = packed % 100;
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return Calendar::kDefaultDay;
    return Calendar::dayNumber(year, month, day);
}

} // namespace eng
