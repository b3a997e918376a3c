// Named parameters to positional markers, as a table of statements.
#include <gtest/gtest.h>

#include "db/SqlParams.h"

namespace zz {
namespace {

// One row of the table: the input statement, the text expected back, and the names expected in the
// order their markers appear.
struct Case {
    const char* sql;
    const char* text;
    std::vector<std::string> names;
};

// Names come back upper-cased, so ":x" and ":X" both give "X", and a repeat is kept once per
// marker. '_' and '$' continue a name and ')' ends it. Quoted text, doubled quotes and both kinds
// of comment are left as they are. A "?" already in the text takes an empty name at its place, and
// a colon followed by a blank is no marker.
TEST(SqlParams, MapsNamedParametersOutsideLiteralsAndComments) {
    const Case cases[] = {
        {"select * from vex_job where jobid=:jobid",
         "select * from vex_job where jobid=?",
         {"JOBID"}},
        {"update t set a=:x, b=:X where c=:y", "update t set a=?, b=? where c=?", {"X", "X", "Y"}},
        {"insert into mat_cfg(parametr, wartosc)\r\nvalues(:parametr, :wartosc)",
         "insert into mat_cfg(parametr, wartosc)\r\nvalues(?, ?)",
         {"PARAMETR", "WARTOSC"}},
        {"select ':no' from t where a=:a", "select ':no' from t where a=?", {"A"}},
        {"select \"12:30\" from t where a=:a_1$", "select \"12:30\" from t where a=?", {"A_1$"}},
        {"select 'it''s :no' || :yes from t", "select 'it''s :no' || ? from t", {"YES"}},
        {"select \"say \"\":no\"\"\" from t", "select \"say \"\":no\"\"\" from t", {}},
        {"select 1 /* :no */ from t -- :no\nwhere a=:a",
         "select 1 /* :no */ from t -- :no\nwhere a=?",
         {"A"}},
        {"select a from t where b=? and c=:c", "select a from t where b=? and c=?", {"", "C"}},
        {"select a : b from t", "select a : b from t", {}},
        {"where x=:x)", "where x=?)", {"X"}},
        {"select ':open", "select ':open", {}},
    };
    for (const Case& c : cases) {
        const MappedSql mapped = MapNamedParameters(c.sql);
        // Streaming c.sql names the failing statement, since every row runs inside one test.
        EXPECT_EQ(mapped.text, c.text) << c.sql;
        EXPECT_EQ(mapped.names, c.names) << c.sql;
    }
}

}  // namespace
}  // namespace zz
