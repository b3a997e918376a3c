/*
 * Converts between the program's UTF-8 text and Windows-1250 bytes, and measures, cuts,
 * upper-cases and trims UTF-8 text in Windows-1250 characters. NextUnit decodes one UTF-8 sequence
 * at a time and falls back to a single stray byte for anything malformed. Every counting and
 * cutting function advances by the unit's size, so a stray byte counts as one character, just as
 * ToCp1250 turns it into one byte. ByteOf finds a unit's byte by scanning kHigh, which FromCp1250
 * indexes the other way, and UpperCase goes through both tables.
 */
#include "base/Encoding.h"

#include <array>
#include <cstdint>

namespace zz {
namespace {

// Code points of the bytes 0x80..0xFF. The five bytes Windows-1250 leaves
// undefined (0x81, 0x83, 0x88, 0x90, 0x98) stand for the C1 code points of the
// same value, so every byte survives a round trip.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  //
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  //
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  //
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  //
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  //
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  //
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  //
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  //
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  //
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  //
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  //
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  //
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Upper-case byte of every byte 0x80..0xFF (itself when it has none).
constexpr std::array<std::uint8_t, 128> kUpperHigh = {
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x8A, 0x9B, 0x8C, 0x8D, 0x8E, 0x8F,
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xA3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xA5, 0xAA, 0xBB, 0xBC, 0xBD, 0xBC, 0xAF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xF7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xFF,
};

// One character of a UTF-8 text: a valid sequence, or a single stray byte
// that is taken as a Windows-1250 byte.
struct Unit {
    char32_t codePoint;
    std::size_t size;
    bool stray;
};

Unit NextUnit(std::string_view s, std::size_t pos) {
    const auto b0 = static_cast<std::uint8_t>(s[pos]);
    if (b0 < 0x80) {
        return {b0, 1, false};
    }
    std::size_t need = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte fixes the number of continuation bytes, its payload bits and the smallest code
    // point that length may encode; e.g. 0xC3 0xA9 gives need 1 and cp 0x03, then (0x03 << 6) |
    // 0x29 = 0xE9.
    if ((b0 & 0xE0) == 0xC0) {
        need = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        // A continuation byte or a lead of 0xF8 or more cannot start a sequence, so it stands
        // alone.
        return {b0, 1, true};
    }
    // Too few bytes left: only the lead is taken, as a stray byte, and the rest is decoded afresh
    // on the next call.
    if (pos + need >= s.size()) {
        return {b0, 1, true};
    }
    for (std::size_t i = 1; i <= need; ++i) {
        const auto b = static_cast<std::uint8_t>(s[pos + i]);
        // Only the lead is consumed, so the byte that broke the sequence is read again as a unit
        // of its own.
        if ((b & 0xC0) != 0x80) {
            return {b0, 1, true};
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and surrogates are rejected, so an accepted unit
    // re-encodes to the same bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {b0, 1, true};
    }
    return {cp, need + 1, false};
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The Windows-1250 byte of a unit, or -1 when the character has none.
int ByteOf(const Unit& u) {
    // ASCII and stray units keep their own value, which is how invalid UTF-8 bytes pass through
    // ToCp1250 unchanged.
    if (u.stray || u.codePoint < 0x80) {
        return static_cast<int>(u.codePoint);
    }
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == u.codePoint) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

}  // namespace

std::string FromCp1250(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{kHigh[b - 0x80]});
    }
    return out;
}

std::string ToCp1250(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Unit u = NextUnit(utf8, pos);
        const int b = ByteOf(u);
        out += b < 0 ? '?' : static_cast<char>(b);
        pos += u.size;
    }
    return out;
}

std::size_t Cp1250Length(std::string_view utf8) {
    std::size_t n = 0;
    // Counts units, not bytes: a two-byte sequence and a stray byte each count as one.
    for (std::size_t pos = 0; pos < utf8.size(); ++n) {
        pos += NextUnit(utf8, pos).size;
    }
    return n;
}

std::string Cp1250Left(std::string_view utf8, std::size_t n) {
    std::size_t pos = 0;
    // Stops at n units or at the end, so a shorter text comes back whole and no valid sequence is
    // split.
    for (std::size_t taken = 0; taken < n && pos < utf8.size(); ++taken) {
        pos += NextUnit(utf8, pos).size;
    }
    return std::string(utf8.substr(0, pos));
}

std::vector<std::string> Cp1250Split(std::string_view utf8, std::size_t n) {
    // With n of 0 the count would never match, leaving the whole text as one piece.
    if (n == 0) {
        n = 1;
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        pos += NextUnit(utf8, pos).size;
        // A piece closes after every n units; e.g. "abcde" with n 2 gives "ab" and "cd" here and
        // "e" after the loop.
        if (++count == n) {
            pieces.emplace_back(utf8.substr(start, pos - start));
            start = pos;
            count = 0;
        }
    }
    // Only a shorter leftover is added here, so an empty text or one whose length is a multiple of
    // n adds nothing.
    if (start < utf8.size()) {
        pieces.emplace_back(utf8.substr(start));
    }
    return pieces;
}

std::string UpperCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Unit u = NextUnit(utf8, pos);
        // Stray bytes are not upper-cased, and characters without a Windows-1250 byte get -1; both
        // are copied unchanged below.
        const int b = u.stray ? -1 : ByteOf(u);
        if (b >= 'a' && b <= 'z') {
            out += static_cast<char>(b - 'a' + 'A');
        } else if (b >= 0x80) {
            // kUpperHigh gives the upper-case byte, and kHigh turns that back into a code point
            // for the UTF-8 output.
            AppendUtf8(out, kHigh[kUpperHigh[b - 0x80] - 0x80]);
        } else {
            out.append(utf8.substr(pos, u.size));
        }
        pos += u.size;
    }
    return out;
}

std::string Trim(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    // Works on bytes: every byte of a multi-byte UTF-8 sequence is 0x80 or more, so only ASCII
    // controls and spaces are removed, and a text of nothing else becomes empty.
    while (b < e && static_cast<std::uint8_t>(text[b]) <= 32) {
        ++b;
    }
    while (e > b && static_cast<std::uint8_t>(text[e - 1]) <= 32) {
        --e;
    }
    return std::string(text.substr(b, e - b));
}

std::string TrimRight(std::string_view text) {
    std::size_t e = text.size();
    while (e > 0 && static_cast<std::uint8_t>(text[e - 1]) <= 32) {
        --e;
    }
    return std::string(text.substr(0, e));
}

}  // namespace zz
