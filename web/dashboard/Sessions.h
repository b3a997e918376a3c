#pragma once
// The dashboard's logged-in sessions, in memory: a random token in an
// HttpOnly cookie names one, and each carries its user and the CSRF token
// every action must send back. A server restart logs everybody out.
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace zz {

struct Session {
    std::string user;
    std::string csrf;
};

class SessionStore {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::minutes kIdle{60};
    static constexpr std::chrono::hours kLifetime{12};
    static constexpr std::size_t kMaxSessions = 256;  // the oldest goes first

    // A new session of user; gives its token.
    std::string Create(const std::string& user);
    // The session of token while it lives; each look counts as activity.
    std::optional<Session> Find(const std::string& token);
    void End(const std::string& token);
    // A message for the session's next page (the outcome of an action after
    // its redirect), taken once.
    void SetFlash(const std::string& token, const std::string& text);
    std::string TakeFlash(const std::string& token);

private:
    struct Entry {
        Session session;
        Clock::time_point created;
        Clock::time_point seen;
        std::string flash;
    };
    std::mutex lock_;
    std::map<std::string, Entry> sessions_;
};

// 32 random bytes from the system's generator, as 64 hex digits.
std::string RandomToken();
// Compares in time independent of where the texts differ.
bool SameToken(const std::string& a, const std::string& b);

}  // namespace zz
