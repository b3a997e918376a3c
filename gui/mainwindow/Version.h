#pragma once
#include <string>

namespace zz {

// The program's version as four numbers joined by points ("1.0.0.3"),
// compiled in from the project version.
std::string GetFileVersionString();

}  // namespace zz
