/*
 * Hashes the text with 64-bit FNV-1a, byte by byte, and writes the result as 16 zero-padded
 * lowercase hex digits.
 */
#include "base/NameHash.h"

#include <cstdint>
#include <cstdio>

namespace zz {

std::string NameHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

}  // namespace zz
