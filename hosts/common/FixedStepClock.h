#pragma once

namespace yomineko {

// Turns real elapsed time into a whole number of fixed steps, keeping the remainder for
// the next frame, so the game advances 60 steps a second at any display rate. After a stall
// it makes up at most maxCatchUp steps and drops the rest of the lag (no burst of steps).
class FixedStepClock {
public:
    explicit FixedStepClock(int maxCatchUp = 8) : maxCatchUp_(maxCatchUp) {}

    // elapsed and interval in seconds; returns the steps to run now.
    int advance(double elapsed, double interval) {
        if (interval <= 0.0) return 0;
        if (elapsed > 0.0) lag_ += elapsed;
        const double cap = interval * maxCatchUp_;
        if (lag_ > cap) lag_ = cap;
        int steps = 0;
        // The tiny tolerance keeps 1/60 s frames from losing a step to rounding.
        while (lag_ + interval * 1e-6 >= interval) {
            lag_ -= interval;
            ++steps;
        }
        if (lag_ < 0.0) lag_ = 0.0;
        return steps;
    }
    // Seconds carried over to the next frame.
    double lag() const { return lag_; }
    // Forget the carried time (after the app comes back from the background).
    void reset() { lag_ = 0.0; }

private:
    int maxCatchUp_;
    double lag_ = 0.0;
};

} // namespace yomineko
