/*
 * Makes random session tokens with libsodium and keeps sessions in a map keyed by token. Find
 * expires sessions only when looked up, by idle time or total age, and refreshes the last-seen
 * time. Create evicts the least recently seen session when the store is full. The flash slot
 * carries one message to the session's next page.
 */
#include "web/dashboard/Sessions.h"

#include <sodium.h>

#include <algorithm>
#include <utility>

#include "base/Error.h"

namespace zz {

std::string RandomToken() {
    // sodium_init may be called again. It returns a negative value only on failure.
    if (sodium_init() < 0) {
        throw Error("Nie można zainicjować biblioteki libsodium");
    }
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // Two hex digits per byte plus the terminator: 65 characters.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

bool SameToken(const std::string& a, const std::string& b) {
    // Empty texts never match, so an absent cookie cannot equal an empty token.
    return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string SessionStore::Create(const std::string& user) {
    const std::string token = RandomToken();
    const auto now = Clock::now();
    std::lock_guard guard(lock_);
    if (sessions_.size() >= kMaxSessions) {
        // Evicts the session seen least recently, scanning at most kMaxSessions entries.
        const auto oldest = std::min_element(
            sessions_.begin(), sessions_.end(),
            [](const auto& a, const auto& b) { return a.second.seen < b.second.seen; });
        sessions_.erase(oldest);
    }
    // Each session gets its own CSRF token, separate from the cookie token.
    sessions_[token] = Entry{Session{user, RandomToken()}, now, now, {}};
    return token;
}

std::optional<Session> SessionStore::Find(const std::string& token) {
    if (token.empty()) {
        return std::nullopt;
    }
    const auto now = Clock::now();
    std::lock_guard guard(lock_);
    const auto it = sessions_.find(token);
    if (it == sessions_.end()) {
        return std::nullopt;
    }
    // For example, a session last seen 61 minutes ago is erased and reported as absent.
    if (now - it->second.seen > kIdle || now - it->second.created > kLifetime) {
        sessions_.erase(it);
        return std::nullopt;
    }
    it->second.seen = now;
    return it->second.session;
}

void SessionStore::End(const std::string& token) {
    std::lock_guard guard(lock_);
    sessions_.erase(token);
}

void SessionStore::SetFlash(const std::string& token, const std::string& text) {
    std::lock_guard guard(lock_);
    if (const auto it = sessions_.find(token); it != sessions_.end()) {
        it->second.flash = text;
    }
}

std::string SessionStore::TakeFlash(const std::string& token) {
    std::lock_guard guard(lock_);
    const auto it = sessions_.find(token);
    // Exchange returns the flash and leaves it empty in one step under the lock.
    return it == sessions_.end() ? std::string() : std::exchange(it->second.flash, {});
}

}  // namespace zz
