#pragma once

#include <climits>
#include <cstdint>
#include <string>

namespace yomineko::keys {

// The sound values of every integer key of the catalogue (SaveKeys.h), and what a value
// outside them is read as. Everything read from the store goes through soundValue, and so
// may anything that brings values in from outside (a backup being imported): a key the game
// itself could never have written wrong is still only ever used within its range, so no
// arithmetic on it can overflow.
struct KeyRange {
    const char* format;  // the key's format in SaveKeys.h
    int32_t lo, hi;      // sound values, both included; for a day number hi is today
    int32_t outside;     // what a value outside reads as; kNearest = lo or hi, whichever is nearer
    bool day;            // a day number (Calendar.h): sound from day 0 (1970-01-01) to today
};
inline constexpr int32_t kNearest = INT32_MIN;
// The most a count (answers on a day, misses of a word) holds: counting stops there.
inline constexpr int32_t kMostCount = 1000000;

// The range of key, or null when key is not one of the catalogue's integer keys (a child's
// name, or a key the game never writes). Placeholders match any decimal integer.
const KeyRange* rangeOf(const std::string& key);
// True when value is sound for key on day today; keys with no range take any value.
bool isSound(const KeyRange& range, int32_t value, int today);
// value when it is sound for key on day today, else what the range says it reads as. Pure.
int32_t soundValue(const std::string& key, int32_t value, int today);
// The same on the calendar's today; an out-of-range value is logged, once per key and process.
// Main thread.
int32_t soundValue(const std::string& key, int32_t value);

} // namespace yomineko::keys
