#pragma once
// Named parameters (":jobid") become the client's positional markers "?".
// A colon inside a quoted literal (single or double quotes) or a comment is
// text, not a parameter; a name used twice is bound at both places.
#include <string>
#include <string_view>
#include <vector>

namespace zz {

struct MappedSql {
    std::string text;                // the statement with "?" markers
    std::vector<std::string> names;  // upper-case name per marker; "" for a bare "?"
};

MappedSql MapNamedParameters(std::string_view sql);

}  // namespace zz
