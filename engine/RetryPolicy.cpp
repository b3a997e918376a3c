/*
 * Parses the retry count and the test unit from text and computes the doubling wait between
 * attempts, with fixed caps.
 */
#include "engine/RetryPolicy.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "base/Encoding.h"

namespace zz {

namespace {

constexpr std::int64_t kDefaultUnitMs = 60000;
constexpr std::int64_t kMaxUnits = 60;
constexpr int kMaxRetries = 1000;

// A whole number filling the text; nothing for anything else.
bool ParseWhole(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Empty text, signs other than a leading '-', spaces, and trailing characters all fail.
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

int RetryLimit(const std::string& cfgValue) {
    long long value = 0;
    // Trim lets " 3 " give 3; "-1" and "x" give 0; "5000" gives 1000.
    if (!ParseWhole(Trim(cfgValue), value) || value < 0) {
        return 0;
    }
    return static_cast<int>(std::min<long long>(value, kMaxRetries));
}

std::int64_t RetryUnitMs() {
    const char* text = std::getenv("ZAVUZADA_RETRY_UNIT_MS");
    long long value = 0;
    if (text == nullptr || !ParseWhole(text, value) || value < 1) {
        return kDefaultUnitMs;
    }
    return std::min<long long>(value, kDefaultUnitMs);
}

std::int64_t RetryDelayMs(int failedAttempts, std::int64_t unitMs) {
    std::int64_t units = 1;
    // For example, 3 failed attempts double 1 to 2 to 4 units, which is 240000 ms with the default
    // unit. 0 or 1 give one unit, and 7 give 64, cut to 60.
    for (int n = 1; n < failedAttempts && units < kMaxUnits; ++n) {
        units *= 2;
    }
    return std::min(units, kMaxUnits) * unitMs;
}

}  // namespace zz
