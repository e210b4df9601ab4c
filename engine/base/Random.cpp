/*
 * Serves random numbers through one replaceable source that Random forwards to. It starts as the
 * system generators, and install() swaps it, so a seeded source can make a run repeatable.
 */
#include "engine/base/Random.h"

#include <cstdlib>
#include <random>

namespace eng {

int SystemRandom::rand() { return std::rand(); }

uint32_t SystemRandom::uniform32() {
    static std::mt19937 engine{std::random_device{}()};
    return static_cast<uint32_t>(engine());
}

SeededRandom::SeededRandom(uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) {}

// splitmix64: tiny, fast and good enough for game decisions.
uint64_t SeededRandom::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Dropping 33 of the 64 bits leaves 31, so the result lies between 0 and 2147483647 and cannot
// turn negative.
int SeededRandom::rand() { return static_cast<int>(next() >> 33); }

uint32_t SeededRandom::uniform32() { return static_cast<uint32_t>(next() >> 32); }

namespace {
std::unique_ptr<RandomSource>& current() {
    // The holder is never deleted, so calls made during static destruction still find a source.
    static auto* source = new std::unique_ptr<RandomSource>(new SystemRandom());
    return *source;
}
} // namespace

int Random::rand() { return current()->rand(); }

uint32_t Random::uniform32() { return current()->uniform32(); }

void Random::install(std::unique_ptr<RandomSource> source) {
    if (source)
        current() = std::move(source);
    else
        current() = std::make_unique<SystemRandom>();
}

} // namespace eng
