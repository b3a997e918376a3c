/*
 * Turns a column value into text, a whole number, a number or a flag according to its DbType, and
 * formats day numbers counted from 1899-12-30 as dates. NULL gives an empty or zero result, text
 * columns are parsed, and text that is not a number throws zz::Error.
 */
#include "db/DbValueConvert.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/Encoding.h"
#include "base/Error.h"

namespace zz {

namespace {

// For example 2.5 gives 2 and 3.5 gives 4.
std::int64_t RoundToInteger(double value) {
    // The default rounding mode rounds halves to even, like the host's tools.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

}  // namespace

std::string FormatNumber(double value) {
    char buffer[64];
    // Up to 15 significant digits without trailing zeros: 0.1 gives "0.1", 1e20 gives "1e+20".
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::string FormatDays(double days) {
    using namespace std::chrono;
    // Floor, not truncation, so the time of day is the fraction above the day: 2.25 gives day 2,
    // 1900.01.01, and 21600 seconds, " 06:00:00".
    const double whole = std::floor(days);
    const sys_days day = sys_days(year{1899} / December / 30) + std::chrono::days(long(whole));
    const year_month_day ymd(day);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d.%02u.%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    std::string text = buffer;
    const long seconds = std::lround((days - whole) * 86400.0);
    // A value at midnight gets no time part.
    if (seconds > 0 && seconds < 86400) {
        std::snprintf(buffer, sizeof buffer, " %02ld:%02ld:%02ld", seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
        text += buffer;
    }
    return text;
}

// Text and blob values come back unchanged; dates go through FormatDays.
std::string ValueText(const DbValue& value) {
    if (value.isNull) {
        return {};
    }
    switch (value.type) {
        case DbType::Text:
        case DbType::Blob:
            return value.text;
        case DbType::Integer:
            return std::to_string(value.integer);
        case DbType::Numeric:
        case DbType::Double:
            return FormatNumber(value.number);
        case DbType::Date:
            return FormatDays(value.number);
        // Other types fall through to their text.
        case DbType::Other:
            break;
    }
    return value.text;
}

std::int64_t ValueInteger(const DbValue& value) {
    if (value.isNull) {
        return 0;
    }
    switch (value.type) {
        case DbType::Integer:
            return value.integer;
        case DbType::Numeric:
        case DbType::Double:
            return RoundToInteger(value.number);
        case DbType::Date:
            // A date gives its whole days, cut toward zero.
            return static_cast<std::int64_t>(std::trunc(value.number));
        default:
            break;
    }
    // Text and blob columns are parsed: blanks around the text are dropped, empty text gives 0,
    // and anything after the digits, as in "12a", throws.
    const std::string text = Trim(value.text);
    if (text.empty()) {
        return 0;
    }
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0') {
        throw Error("'" + text + "' nie jest poprawną liczbą całkowitą");
    }
    return number;
}

double ValueDouble(const DbValue& value) {
    if (value.isNull) {
        return 0;
    }
    switch (value.type) {
        case DbType::Integer:
            return double(value.integer);
        case DbType::Numeric:
        case DbType::Double:
        case DbType::Date:
            return value.number;
        default:
            break;
    }
    std::string text = Trim(value.text);
    if (text.empty()) {
        return 0;
    }
    // A decimal comma is read as a point, so "3,14" gives 3.14.
    for (char& c : text) {
        if (c == ',') {
            c = '.';
        }
    }
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (*end != '\0') {
        throw Error("'" + text + "' nie jest poprawną liczbą");
    }
    return number;
}

bool ValueBoolean(const DbValue& value) {
    if (value.isNull) {
        return false;
    }
    switch (value.type) {
        case DbType::Integer:
            return value.integer != 0;
        case DbType::Numeric:
        case DbType::Double:
        case DbType::Date:
            return value.number != 0;
        default:
            break;
    }
    // A flag text counts as true when it begins with T, t, Y or y.
    const char first = value.text.empty() ? '\0' : value.text[0];
    return first == 'T' || first == 't' || first == 'Y' || first == 'y';
}

// Bytes not handled below, including every byte under 0x80 other than a-z, stay as they are.
std::string UpperCp1250(std::string text) {
    for (char& ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        unsigned char u = c;
        if (c >= 'a' && c <= 'z') {
            u = c - 32;
        } else if (c == 0x9A || c == 0x9C || c == 0x9D || c == 0x9E || c == 0x9F) {
            u = c - 0x10;  // š ś ť ž ź
        } else if (c == 0xB3) {
            u = 0xA3;  // ł
        } else if (c == 0xB9) {
            u = 0xA5;  // ą
        } else if (c == 0xBA) {
            u = 0xAA;  // ş
        } else if (c == 0xBE) {
            u = 0xBC;  // ľ
        } else if (c == 0xBF) {
            u = 0xAF;  // ż
        } else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
            u = c - 0x20;
        }
        ch = static_cast<char>(u);
    }
    return text;
}

}  // namespace zz

namespace zz {

// Example: 25569.5 gives 43200000 ms, second 43200, "1970-01-01 12:00:00".
std::string DateTimeText(double days) {
    // 1899-12-30 is 25569 days before the Unix epoch; whole milliseconds
    // first, then the second they fall in.
    const long long ms = std::llround((days - 25569.0) * 86400000.0);
    // Floor division for negative values: ms = -500 gives (-1499)/1000 = -1, so 1969-12-31
    // 23:59:59 rather than the epoch's own second.
    const auto seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm parts{};
    // gmtime_r reads the seconds as UTC, so the result does not depend on the local time zone.
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}  // namespace zz
