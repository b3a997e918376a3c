#pragma once
// The users of the dashboard of the HTTP surface: one key "webuser.NAME" in
// [config] of config.ini per user, holding the Argon2id hash of the password
// as libsodium writes it ("$argon2id$v=19$m=...", salt and parameters
// included). Nothing there gives a password back.
#include <cstddef>
#include <optional>
#include <string>

namespace zz {

inline constexpr const char* kWebUserKeyPrefix = "webuser.";
inline constexpr std::size_t kMinWebPasswordLength = 8;

// Why name cannot name a user (1 to 32 of a-z, 0-9, '.', '_', '-'), or
// nothing when it can.
std::optional<std::string> WebUserNameProblem(const std::string& name);
std::string WebUserKey(const std::string& name);

// Why password is refused (shorter than kMinWebPasswordLength characters,
// longer than 256 bytes), or nothing.
std::optional<std::string> WebPasswordProblem(const std::string& password);
// Argon2id with libsodium's interactive limits and a fresh salt. Throws
// zz::Error when the library cannot (no memory).
std::string HashWebPassword(const std::string& password);
// True only for a hash of HashWebPassword made from this password; a hash
// of another form is false at once. Never throws.
bool VerifyWebPassword(const std::string& hash, const std::string& password);

}  // namespace zz
