/*
 * Turns a Windows-1250 password into the fixed 20-byte form kept in config.ini, turns it back, and
 * checks in advance whether a password survives that round trip. Scrambling pads to 20 with
 * blanks, raises each byte by its position from 1 plus a one-byte offset fixed by the build,
 * modulo 256, and then swaps neighbouring pairs. Unscrambling undoes the swaps first and then
 * lowers each byte.
 */
#include <cstdint>
#include <string>
#include <utility>

#include "base/Encoding.h"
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
    // The bound 18 leaves bytes 19 and 20 in place; applied twice, it restores the text, so both
    // directions use it.
    for (std::size_t i = 0; i + 1 < s.size() && i + 1 < 18; i += 2) {
        std::swap(s[i], s[i + 1]);
    }
}

char Shift(char c, std::size_t position, int direction) {
    // Example with offset 5: byte 0xFE at position 3 becomes 0xFE+8 = 0x106, kept as 0x06; the
    // direction -1 gives 0xFE back.
    const int value =
        static_cast<std::uint8_t>(c) + direction * (static_cast<int>(position) + kOffset);
    return static_cast<char>(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

std::string ScramblePassword(const std::string& cp1250Text) {
    // Longer text is cut at 20 bytes; the padding blanks come back when unscrambled.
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

std::optional<std::string> PasswordStoreProblem(const std::string& password) {
    const std::string bytes = ToCp1250(password);
    // A round trip that differs means ToCp1250 had to replace a character.
    if (FromCp1250(bytes) != password) {
        return "Hasło zawiera znaki spoza strony kodowej Windows-1250";
    }
    if (bytes.size() > kStoredLength) {
        return "Hasło ma " + std::to_string(bytes.size()) + " znaków, a zapisać można najwyżej " +
               std::to_string(kStoredLength);
    }
    if (Trim(password) != password) {
        return "Hasło zaczyna się lub kończy spacją albo znakiem sterującym, które program pomija";
    }
    const std::string stored = ScramblePassword(bytes);
    // The explicit length keeps the NUL byte in the set; a CR or LF would make IniFile::Write
    // throw.
    if (stored.find_first_of(std::string("\0\r\n", 3)) != std::string::npos) {
        return "Hasła nie można zapisać w pliku config.ini (jego zaszyfrowana postać zawiera "
               "znak końca wiersza lub bajt zerowy)";
    }
    return std::nullopt;
}

}  // namespace zz
