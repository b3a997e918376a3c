#pragma once
// Splits an SQL script into statements the way isql reads it: ";" ends a
// statement until "SET TERM <new> <current>" changes the terminator; comments
// (/* */ and --) and blank lines between statements are skipped; nothing is
// split inside a comment or a quoted text ('...' or "...", which dialect 1
// reads as a string). The whole script is split before any statement runs.
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"

namespace zz {

struct ScriptStatement {
    std::string sql;  // without its terminator; bytes as in the script
    int line = 0;     // line of the script on which it starts (1-based)
};

// Raised when the script cannot be split into complete statements.
class ScriptSyntaxError : public Error {
public:
    using Error::Error;
};

std::vector<ScriptStatement> SplitScript(std::string_view script);

}  // namespace zz
