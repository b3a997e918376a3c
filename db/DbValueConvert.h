#pragma once
// How a column value reads as text, whole number, number or flag.
#include <cstdint>
#include <string>

#include "db/Query.h"

namespace zz {

// Days since 1899-12-30 (the zero date) from the client's day number.
constexpr int kClientDayOfZeroDate = 15018;  // 1899-12-30 counted from 1858-11-17

std::string ValueText(const DbValue& value);      // NULL gives ""
std::int64_t ValueInteger(const DbValue& value);  // NULL gives 0
double ValueDouble(const DbValue& value);         // NULL gives 0
bool ValueBoolean(const DbValue& value);          // NULL gives false

// "yyyy.mm.dd", with " hh:nn:ss" when the value has a time of day.
std::string FormatDays(double days);
// "yyyy-mm-dd hh:mm:ss", as the views show a time stamp (the second it falls
// in).
std::string DateTimeText(double days);
// General number format: at most 15 significant digits, a point, no zeros.
std::string FormatNumber(double value);

// Upper case of Windows-1250 text (letters of the code page included).
std::string UpperCp1250(std::string text);

}  // namespace zz
