#pragma once
// The fixed text forms of dates and numbers in documents and generator
// variables. They never depend on the machine's locale.
#include <cstdint>
#include <string>

namespace zz {

// "yyyy.mm.dd" of a day count from 1899-12-30; 0 gives "1899.12.30".
std::string FormatDokDate(double days);

// At most 15 significant digits, a point, no grouping, no trailing zeros,
// no point for whole values (12.5, 100); scientific form ("1.5E20", "1E-6")
// only beyond 15 integer digits or below 0.00001.
std::string FormatDokNumber(double value);

// Plain decimal digits with a leading minus when negative.
std::string FormatDokInt(std::int64_t value);

// Marks the work that formats document texts. The formats above are fixed
// and never read process-wide settings, so entering and leaving the scope
// changes nothing; other threads' formatting is never affected.
class DokFormatScope {
public:
    DokFormatScope() = default;
    DokFormatScope(const DokFormatScope&) = delete;
    DokFormatScope& operator=(const DokFormatScope&) = delete;
};

}  // namespace zz
