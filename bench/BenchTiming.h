#pragma once
// Timing helpers of the benchmarks: a duration in milliseconds, and the time
// per round of a piece of work after one warm-up round.
#include <chrono>
#include <functional>

namespace zz::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

inline double MillisecondsPerRound(int rounds, const std::function<void()>& round) {
    round();  // warm-up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        round();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count() /
           rounds;
}

}  // namespace zz::bench
