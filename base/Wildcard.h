#pragma once
// File name masks: '*' any run of characters, '?' exactly one, letters
// compared without regard to case.
#include <string>

namespace zz {

bool MatchesMask(const std::string& name, const std::string& mask);

}  // namespace zz
