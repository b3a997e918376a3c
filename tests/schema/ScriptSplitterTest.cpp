/*
 * Tests SplitScript, which turns a script into statements that each carry their SQL text and the
 * line where they start. The good cases compare only the list of SQL texts in order. The bad cases
 * expect a ScriptSyntaxError whose message, line number included, matches exactly. One separate
 * test checks the line numbers. Together the cases fix the rules for terminators, quotes, comments
 * and SET TERM.
 */
#include "db/schema/ScriptSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zz {
namespace {

// Expected SQL texts in order, each with its terminator removed and its surrounding blanks
// trimmed.
struct SplitCase {
    const char* name;
    std::string script;
    std::vector<std::string> statements;
};

class SplitScriptOk : public testing::TestWithParam<SplitCase> {};

// Only the sql of each statement is compared here; line is checked by
// RemembersTheLineOfEachStatement.
TEST_P(SplitScriptOk, GivesTheStatements) {
    std::vector<std::string> sqls;
    for (const auto& statement : SplitScript(GetParam().script)) {
        sqls.push_back(statement.sql);
    }
    EXPECT_EQ(sqls, GetParam().statements);
}

// A body with semicolons of its own: between SET TERM ^ and SET TERM ; ^ it must come back as one
// statement, CR LF pairs and inner semicolons intact.
const std::string kProcedure =
    "create procedure p as\r\nbegin\r\n  insert into t values(1);\r\n  insert into t values(2);\r\n"
    "end";

// Comment-only lines before a statement vanish, but comments between its tokens stay in its text,
// CR LF included. SET TERM lines give no statement of their own, in either case and with a
// terminator of two characters. After a switch the old ';' is plain text. A comment after SET TERM
// does not end or change the new terminator.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitScriptOk,
    testing::Values(
        SplitCase{"Empty", "", {}},
        SplitCase{"OnlyBlanksAndComments", "\r\n  /****/\r\n-- note\r\n\r\n", {}},
        SplitCase{"TwoStatementsCrLf",
                  "create table a (x integer);\r\n\r\ncreate table b (y integer);\r\n",
                  {"create table a (x integer)", "create table b (y integer)"}},
        SplitCase{"LeadingCommentLineSkipped",
                  "/*************/\r\ncreate domain d as integer;",
                  {"create domain d as integer"}},
        SplitCase{"SetTermAroundProcedure",
                  "SET TERM ^ ;\r\n" + kProcedure + "^\r\nSET TERM ; ^\r\ndrop table t;",
                  {kProcedure, "drop table t"}},
        SplitCase{"SetTermLowerCaseAndMultiCharTerminator",
                  "set term !! ;\r\nselect 1 from x!!\r\nset term ; !!\r\nselect 2 from y;",
                  {"select 1 from x", "select 2 from y"}},
        SplitCase{"TerminatorInsideSingleQuotes",
                  "insert into t values('a;b');",
                  {"insert into t values('a;b')"}},
        SplitCase{"TerminatorInsideDoubleQuotes",
                  "insert into t values(\"a;b\", \"\");",
                  {"insert into t values(\"a;b\", \"\")"}},
        SplitCase{"DoubledQuoteInsideText",
                  "insert into t values('it''s;');",
                  {"insert into t values('it''s;')"}},
        SplitCase{"OtherQuoteInsideText",
                  "insert into t values('say \"x;\"');",
                  {"insert into t values('say \"x;\"')"}},
        SplitCase{"TerminatorInsideBlockComment",
                  "select /* a; b */ 1 from x;",
                  {"select /* a; b */ 1 from x"}},
        SplitCase{"TerminatorInsideLineComment",
                  "select 1 -- a; b\r\nfrom x;",
                  {"select 1 -- a; b\r\nfrom x"}},
        SplitCase{"OldTerminatorIsPlainTextAfterSetTerm",
                  "SET TERM ^ ;\r\na; b^\r\nSET TERM ; ^",
                  {"a; b"}},
        SplitCase{"SetTermFollowedByComment", "SET TERM ^ ; /* now ^ */\r\nx^", {"x"}}),
    [](const auto& info) { return std::string(info.param.name); });

// message is compared whole, including the line number in parentheses.
struct BadCase {
    const char* name;
    std::string script;
    std::string message;
};

class SplitScriptBad : public testing::TestWithParam<BadCase> {};

// If no exception comes, FAIL reports it; any exception other than ScriptSyntaxError escapes the
// handler and gtest reports it as an error.
TEST_P(SplitScriptBad, IsRefused) {
    try {
        SplitScript(GetParam().script);
        FAIL() << "split should fail";
    } catch (const ScriptSyntaxError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// The line given is where the unfinished element begins: the statement in the first two cases, the
// quote or comment in the next three. With CR LF endings, lines count from 1 at each newline.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitScriptBad,
    testing::Values(BadCase{"LastStatementUnterminated",
                            "create table a (x integer);\r\ncreate table b",
                            "Niezakończona instrukcja (wiersz 2)"},
                    BadCase{"SetTermNeverSwitchedBack", "SET TERM ^ ;\r\nselect 1 from x;",
                            "Niezakończona instrukcja (wiersz 2)"},
                    BadCase{"UnterminatedSingleQuote",
                            "create table a (x integer);\r\n\r\nselect 'abc;",
                            "Niezakończony tekst w cudzysłowie (wiersz 3)"},
                    BadCase{"UnterminatedDoubleQuote", "select \"abc from x;\r\n",
                            "Niezakończony tekst w cudzysłowie (wiersz 1)"},
                    BadCase{"UnterminatedComment", "select 1 from x;\r\n/* open",
                            "Niezakończony komentarz (wiersz 2)"},
                    BadCase{"SetTermWithoutTerminator", "SET TERM ;",
                            "Niepoprawne polecenie SET TERM (wiersz 1)"},
                    BadCase{"SetTermWithExtraWords", "SET TERM ^ x ;",
                            "Niepoprawne polecenie SET TERM (wiersz 1)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitScript, RemembersTheLineOfEachStatement) {
    const auto statements = SplitScript("/***/\r\n\r\nselect 1\r\nfrom a;\r\nselect 2 from b;");
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0].line, 3);
    EXPECT_EQ(statements[1].line, 5);
}

}  // namespace
}  // namespace zz
