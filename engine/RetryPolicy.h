#pragma once
// When a delivery that failed for a passing reason is tried again: the
// number of extra attempts comes from the MAT_CFG parameter VEX_RETRY, the
// delays double from one unit (a minute) up to sixty units (an hour).
#include <cstdint>
#include <string>

namespace zz {

// VEX_RETRY as stored: a whole number of extra attempts; empty, negative or
// anything else counts as 0 (no retry). Large values are cut to 1000.
int RetryLimit(const std::string& cfgValue);

// The test setting ZAVUZADA_RETRY_UNIT_MS (1 to 60000) when set, else 60000.
std::int64_t RetryUnitMs();

// The wait after the given failed attempt (1 for the first): 1, 2, 4, 8 ...
// units, at most 60 units.
std::int64_t RetryDelayMs(int failedAttempts, std::int64_t unitMs = RetryUnitMs());

}  // namespace zz
