#pragma once
// The job number an administration command takes as its argument.
#include <optional>
#include <string>

namespace zz {

// A positive number written in digits alone; nothing for anything else.
std::optional<int> ParseJobNumber(const std::string& text);

}  // namespace zz
