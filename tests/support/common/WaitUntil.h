#pragma once
// Polls a condition of another thread or process until it holds or the limit
// passes; true when it held. For tests that wait on a worker or a server.
#include <chrono>
#include <functional>
#include <thread>

namespace zz::test {

inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace zz::test
