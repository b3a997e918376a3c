#pragma once
// Slows password guessing: after kFailuresPerUser failed logins of one user
// name, or kFailuresPerPeer from one address, within kWindow, further
// attempts are refused without looking at the password until the oldest of
// those failures is kWindow old. A success clears the user's failures.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace zz {

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFailuresPerUser = 4;
    static constexpr int kFailuresPerPeer = 20;
    static constexpr std::chrono::seconds kWindow{60};

    // Zero when an attempt may be checked now, else how long to wait.
    std::chrono::seconds Wait(const std::string& user, const std::string& peer);
    void Failed(const std::string& user, const std::string& peer);
    void Succeeded(const std::string& user);

private:
    using Failures = std::deque<Clock::time_point>;
    void Prune(Clock::time_point now);
    static std::chrono::seconds WaitFor(const Failures& failures, int limit, Clock::time_point now);

    std::mutex lock_;
    std::map<std::string, Failures> users_;
    std::map<std::string, Failures> peers_;
};

}  // namespace zz
