/*
 * Fixed, locale-free text forms of dates and numbers. Dates count days from 1899-12-30. Numbers
 * are printed by std::to_chars in scientific form, which ignores the locale, and then rebuilt from
 * their digit string and decimal exponent. The three functions share no state.
 */
#include "documents/DokFormats.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zz {

std::string FormatDokDate(double days) {
    using namespace std::chrono;
    // Non-finite or huge counts become 0, which keeps the int cast and the calendar arithmetic in
    // range; such input prints as 1899.12.30.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) {
        days = 0;  // far outside the calendar of the date type
    }
    // floor rounds toward minus infinity: 2 gives 1900.01.01, and -0.5 gives day -1, which is
    // 1899.12.29.
    const sys_days day =
        sys_days(1899y / December / 30) + std::chrono::days(static_cast<int>(std::floor(days)));
    const year_month_day ymd(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d.%02u.%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

std::string FormatDokNumber(double value) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "INF" : "-INF";
    }
    if (value == 0) {
        return "0";
    }
    // 15 significant digits in scientific form give the digits and the exponent.
    char buf[64];
    // The exponent is read after rounding to 15 digits, so 999999999999999.9 becomes
    // 1.00000000000000e+15 and then prints as "1E15".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    (void)ec;
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    const bool negative = sci.front() == '-';
    if (negative) {
        sci.remove_prefix(1);
    }
    const std::size_t ePos = sci.find('e');
    int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    std::string digits;
    for (char c : sci.substr(0, ePos)) {
        if (c != '.') {
            digits += c;
        }
    }
    // For 12.5 the text "1.25000000000000e+01" leaves the digits "125" and the exponent 1. The
    // first digit is always kept, so 100 keeps "1".
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    std::string out = negative ? "-" : "";
    if (exponent >= 15 || std::fabs(value) < 0.00001) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    // 0.001 has exponent -3, so two zeros follow "0." before the digits, giving "0.001".
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
    // intDigits counts the places before the point: 100 has the digit "1" and exponent 2, so two
    // zeros are padded on; 12.5 splits "125" into "12" and "5".
    if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
    } else {
        out += digits.substr(0, intDigits);
        out += '.';
        out += digits.substr(intDigits);
    }
    return out;
}

std::string FormatDokInt(std::int64_t value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    return std::string(buf, end);
}

}  // namespace zz
