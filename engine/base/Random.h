#pragma once

#include <cstdint>
#include <memory>

namespace eng {

// The one seam for randomness: `rand()` for decoration and chance, `uniform32()` where a
// uniform 32-bit number is needed. Main thread only, like the rest of the engine.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Non-negative, like the C library's rand().
    virtual int rand() = 0;
    virtual uint32_t uniform32() = 0;
};

// The system generators: std::rand and a non-deterministic uniform 32-bit source.
class SystemRandom : public RandomSource {
public:
    int rand() override;
    uint32_t uniform32() override;
};

// Repeats exactly for a seed: tests and the QA driver install it.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(uint32_t seed);
    int rand() override;
    uint32_t uniform32() override;
private:
    uint64_t state_;
    uint64_t next();
};

class Random {
public:
    static int rand();
    static uint32_t uniform32();
    // Takes ownership; null puts back the system source.
    static void install(std::unique_ptr<RandomSource> source);
};

} // namespace eng
