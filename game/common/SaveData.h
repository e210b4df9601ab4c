#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yomineko {

// The game's only way to the progress store. Every save is committed before it returns;
// absent keys read 0 / 0.0 / "" / false. Static only.
class SaveData {
public:
    SaveData() = delete;

    static void saveInt(const char* key, int32_t value);
    static void saveFloat(const char* key, float value);
    static void saveString(const char* key, const std::string& value);
    static void saveBool(const char* key, bool value);
    static int32_t loadInt(const char* key);
    static float loadFloat(const char* key);
    static std::string loadString(const char* key);
    static bool loadBool(const char* key);

    // The same with a printf key format (see SaveKeys.h).
    static void saveIntf(int32_t value, const char* keyFormat, ...) __attribute__((format(printf, 2, 3)));
    static int32_t loadIntf(const char* keyFormat, ...) __attribute__((format(printf, 1, 2)));

    // Every integer key that starts with prefix, with its value within its key's range (as
    // loadInt reads it), in key order: one query of the store, whatever its size.
    static std::vector<std::pair<std::string, int32_t>> loadIntsWithPrefix(const std::string& prefix);
    // The same handed to fn one key at a time (key lives for the call only), without copies.
    static void forEachIntWithPrefix(const std::string& prefix,
                                     const std::function<void(std::string_view key, int32_t value)>& fn);

    // One more question answered (right or wrong) on day today (a Calendar day number: the
    // play's day, so the count and the review records agree on it).
    static void countAnswerToday(int today);

    // Writes 0 into every record key of grade g, in the fixed order: oldtotal, oldTotalScore,
    // catstatus, grade_isclear, then per drill its level and its ten question flags (334
    // writes, one statement), then removes the grade's remembered misses with one statement
    // (the store's observers see each removed key as a write of 0), all in one atomic commit.
    static void resetGrade(int grade);
    // resetGrade for 1..6 (2,004 writes), then the day counts of answers removed (one
    // statement), all in one atomic commit.
    static void resetAllGrades();

    // Groups the saves made while it lives into one atomic commit (nests; the outermost
    // commits), so a record of several keys never lands half. Its saves are kept only when
    // commit() is called; a batch left without it throws them away.
    class Batch {
    public:
        Batch();
        ~Batch();
        void commit();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        struct Scope;
        std::unique_ptr<Scope> scope_;
    };
};

} // namespace yomineko
