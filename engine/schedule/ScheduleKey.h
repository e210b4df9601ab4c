#pragma once

#include <cstring>
#include <string>

namespace eng {

// Identifies a scheduled callback of a target: the member function it runs (or a name).
// Asking for a callback that is already pending with the same key keeps the pending one.
struct ScheduleKey {
    unsigned char bytes[24] = {};
    template <class T>
    static ScheduleKey of(void (T::*fn)(float)) {
        static_assert(sizeof(fn) <= 16, "member pointer too large");
        ScheduleKey k;
        std::memcpy(k.bytes, &fn, sizeof(fn));
        // Tell apart equal pointers of unrelated classes.
        const void* type = &typeTag<T>;
        std::memcpy(k.bytes + 16, &type, sizeof(type));
        return k;
    }
    static ScheduleKey named(const std::string& name);
    bool operator==(const ScheduleKey& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
    bool operator<(const ScheduleKey& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) < 0; }

private:
    template <class T> static inline const char typeTag = 0;
};

} // namespace eng
