/*
 * Builds keys for callbacks known by name, joining two different hashes of the name with a marker
 * that sets them apart from member function keys.
 */
#include "engine/schedule/ScheduleKey.h"

#include <cstdint>
#include <functional>

namespace eng {

namespace {
uint64_t fnv1a(const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}
} // namespace

ScheduleKey ScheduleKey::named(const std::string& name) {
    // Only its address is used, never its value.
    static const char namedMarker = 0;
    ScheduleKey k;
    uint64_t a = fnv1a(name);
    uint64_t b = std::hash<std::string>{}(name);
    std::memcpy(k.bytes, &a, sizeof a);
    std::memcpy(k.bytes + 8, &b, sizeof b);
    const void* marker = &namedMarker;
    std::memcpy(k.bytes + 16, &marker, sizeof marker);
    return k;
}

} // namespace eng
