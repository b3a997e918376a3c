#include <cstdint>
#include <string>
#include <utility>

#include "config/Config.h"

#ifndef ZAVUZADA_PASSWORD_OFFSET
#error "ZAVUZADA_PASSWORD_OFFSET comes from the build settings"
#endif

namespace zz {
namespace {

constexpr std::size_t kStoredLength = 20;
constexpr int kOffset = ZAVUZADA_PASSWORD_OFFSET;
static_assert(kOffset >= 0 && kOffset <= 255, "the password offset is one byte");

// Swaps positions 1-2, 3-4 ... 17-18 (counted from 1) as far as the text goes.
void SwapPairs(std::string& s) {
    for (std::size_t i = 0; i + 1 < s.size() && i + 1 < 18; i += 2) {
        std::swap(s[i], s[i + 1]);
    }
}

char Shift(char c, std::size_t position, int direction) {
    const int value =
        static_cast<std::uint8_t>(c) + direction * (static_cast<int>(position) + kOffset);
    return static_cast<char>(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

std::string ScramblePassword(const std::string& cp1250Text) {
    std::string s = cp1250Text.substr(0, kStoredLength);
    s.resize(kStoredLength, ' ');
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = Shift(s[i], i + 1, +1);
    }
    SwapPairs(s);
    return s;
}

std::string UnscramblePassword(const std::string& stored) {
    // A hand-edited value shorter than 20 bytes is read as far as it goes.
    std::string s = stored.substr(0, kStoredLength);
    SwapPairs(s);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = Shift(s[i], i + 1, -1);
    }
    return s;
}

}  // namespace zz
