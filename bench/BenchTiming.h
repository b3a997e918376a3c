#pragma once
// Time per round of a piece of work, after one warm-up round.
#include <chrono>
#include <functional>

namespace zz::bench {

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
