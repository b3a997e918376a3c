/*
 * Checks dashboard user names and passwords, turns a password into a libsodium Argon2id string and
 * checks a password against such a string; the hashing and checking calls initialize libsodium
 * before they use it.
 */
#include "config/WebUsers.h"

#include <sodium.h>

#include "base/Error.h"

namespace zz {
namespace {

void InitSodium() {
    // Safe to call from any thread, any number of times.
    if (sodium_init() < 0) {
        throw Error("Nie można zainicjować biblioteki libsodium");
    }
}

}  // namespace

std::optional<std::string> WebUserNameProblem(const std::string& name) {
    if (name.empty() || name.size() > 32) {
        return "nazwa użytkownika musi mieć od 1 do 32 znaków";
    }
    // Only ASCII bytes pass, so an upper-case letter or any byte of a multi-byte UTF-8 letter
    // refuses the name.
    for (const char c : name) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!allowed) {
            return "nazwa użytkownika może zawierać tylko małe litery a-z, cyfry oraz . _ -";
        }
    }
    return std::nullopt;
}

std::string WebUserKey(const std::string& name) {
    return kWebUserKeyPrefix + name;
}

std::optional<std::string> WebPasswordProblem(const std::string& password) {
    std::size_t characters = 0;
    for (const char c : password) {
        // Counts the bytes that are not continuation bytes: "zażółć" is 10 bytes and 6 characters.
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // UTF-8 lead bytes
    }
    if (characters < kMinWebPasswordLength) {
        return "hasło musi mieć co najmniej " + std::to_string(kMinWebPasswordLength) + " znaków";
    }
    if (password.size() > 256) {
        return "hasło może mieć najwyżej 256 bajtów";
    }
    return std::nullopt;
}

std::string HashWebPassword(const std::string& password) {
    InitSodium();
    // crypto_pwhash_str_alg writes a NUL-terminated string here, and the return copies it up to
    // the NUL.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw Error("Brak pamięci na wyliczenie skrótu hasła");
    }
    return hash;
}

bool VerifyWebPassword(const std::string& hash, const std::string& password) {
    // A stored text of STRBYTES or more bytes cannot be one HashWebPassword wrote, so it is
    // refused before libsodium reads it.
    if (sodium_init() < 0 || hash.size() >= crypto_pwhash_STRBYTES ||
        !hash.starts_with("$argon2id$")) {
        return false;
    }
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace zz
