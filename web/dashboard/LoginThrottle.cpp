/*
 * Tracks recent failed logins per user name and per peer address, each as a deque of failure times
 * in arrival order, and turns them into a wait. Callers ask Wait before checking a password, then
 * report Failed or Succeeded. Every method takes the one mutex, so the two maps change together.
 * Only Wait calls Prune, which drops failures older than kWindow.
 */
#include "web/dashboard/LoginThrottle.h"

#include <algorithm>

namespace zz {

void LoginThrottle::Prune(Clock::time_point now) {
    // Only failures within the window count; a name or address without any
    // is forgotten, so guessing with many names costs no memory for long.
    for (auto* table : {&users_, &peers_}) {
        for (auto it = table->begin(); it != table->end();) {
            while (!it->second.empty() && now - it->second.front() >= kWindow) {
                it->second.pop_front();
            }
            // Erase returns the next element, so the loop advances exactly once whether or not the
            // entry goes.
            it = it->second.empty() ? table->erase(it) : std::next(it);
        }
    }
}

std::chrono::seconds LoginThrottle::WaitFor(const Failures& failures, int limit,
                                            Clock::time_point now) {
    if (static_cast<int>(failures.size()) < limit) {
        return std::chrono::seconds(0);
    }
    // The limit-th newest failure decides when the count drops below the limit. For example, with
    // limit 4 and failures at 0, 10, 20, 30 and 40 s, the index is 5-4=1, so the wait runs until
    // 10+60=70 s. At 45 s that is a 25 s wait.
    const auto until = failures[failures.size() - static_cast<std::size_t>(limit)] + kWindow;
    // Never below one second, so a throttled caller always gets a nonzero answer.
    return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(until - now));
}

std::chrono::seconds LoginThrottle::Wait(const std::string& user, const std::string& peer) {
    const auto now = Clock::now();
    std::lock_guard guard(lock_);
    // Pruning first means WaitFor only sees failures inside the window.
    Prune(now);
    std::chrono::seconds wait(0);
    if (const auto it = users_.find(user); it != users_.end()) {
        wait = std::max(wait, WaitFor(it->second, kFailuresPerUser, now));
    }
    if (const auto it = peers_.find(peer); it != peers_.end()) {
        wait = std::max(wait, WaitFor(it->second, kFailuresPerPeer, now));
    }
    return wait;
}

void LoginThrottle::Failed(const std::string& user, const std::string& peer) {
    const auto now = Clock::now();
    std::lock_guard guard(lock_);
    users_[user].push_back(now);
    peers_[peer].push_back(now);
}

void LoginThrottle::Succeeded(const std::string& user) {
    std::lock_guard guard(lock_);
    // Only the user's record is cleared; the address keeps its failures.
    users_.erase(user);
}

}  // namespace zz
