// The script runner against the real server: nothing of a script that cannot
// be split runs; a failing statement stops the run and earlier DDL stays
// committed.
#include "db/schema/ScriptRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/FbConnection.h"
#include "tests/support/db/HostDatabase.h"

namespace zz {
namespace {

using test::HostDatabase;

// One script and what the runner must do with it. errorPart is searched for in the message for
// both kinds of error. present and absent hold upper-case names, as the system tables store
// unquoted identifiers, and are checked after the run.
struct RunCase {
    const char* name;
    std::string script;
    // Runs means RunScript returned, RefusedUnsplit means a ScriptSyntaxError, and
    // FailsAtStatement means any other std::exception.
    enum { Runs, RefusedUnsplit, FailsAtStatement } outcome;
    std::string errorPart;  // part of the error message
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// Every case shares one database made once per suite; each case opens its own connection to it,
// and the fixture's attachment only checks and cleans up.
class ScriptRunnerTest : public testing::TestWithParam<RunCase> {
protected:
    // Created without sample data. Cases are kept apart by TearDown, not by fresh databases.
    static void SetUpTestSuite() { db_ = new HostDatabase("schema-runner", false); }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }
    // Runs after every case, including the TEST_F ones, so the next case can create R1, R2, R3 and
    // R_P again.
    void TearDown() override {
        // Leave no objects behind for the next case.
        for (const char* table : {"R1", "R2", "R3"}) {
            if (Exists(table)) {
                db_->Exec(std::string("drop table ") + table);
            }
        }
        if (Exists("R_P")) {
            db_->Exec("drop procedure r_p");
        }
    }

    // Asked on the fixture's own attachment: only committed objects show.
    static bool Exists(const std::string& name) {
        // The sum over tables and procedures lets one call check either kind of object. The name
        // is compared exactly, so it must be upper case.
        return db_->ScalarInt("select count(*) from rdb$relations where rdb$relation_name = '" +
                              name + "'") +
                   db_->ScalarInt(
                       "select count(*) from rdb$procedures where rdb$procedure_name = '" + name +
                       "'") >
               0;
    }

    // Owned by the suite; null before SetUpTestSuite and after TearDownTestSuite.
    static HostDatabase* db_;
};

HostDatabase* ScriptRunnerTest::db_ = nullptr;

TEST_P(ScriptRunnerTest, RunsOrStopsAsExpected) {
    const RunCase& c = GetParam();
    // A connection separate from the fixture's, so anything the runner leaves uncommitted stays
    // invisible to Exists.
    FbConnection connection(db_->ConnectionName(), "SYSDBA", HostDatabase::SysdbaPassword());
    connection.Attach();
    try {
        // A ScriptSyntaxError is taken by the first handler; any other std::exception counts as a
        // failure at a statement.
        RunScript(connection, c.script);
        // Reaching this line means no exception, so the case must expect a clean run.
        EXPECT_EQ(c.outcome, RunCase::Runs);
    } catch (const ScriptSyntaxError& e) {
        EXPECT_EQ(c.outcome, RunCase::RefusedUnsplit) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.errorPart), std::string::npos) << e.what();
    } catch (const std::exception& e) {
        EXPECT_EQ(c.outcome, RunCase::FailsAtStatement) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.errorPart), std::string::npos) << e.what();
    }
    // DDL is committed statement by statement, whatever the connection does next.
    connection.RollbackRetaining();
    connection.Detach();
    // Checked after Detach through the fixture's attachment, so only what the runner committed can
    // be present.
    for (const std::string& name : c.present) {
        EXPECT_TRUE(Exists(name)) << name;
    }
    for (const std::string& name : c.absent) {
        EXPECT_FALSE(Exists(name)) << name;
    }
}

// The first three scripts are refused before anything runs, so R1 stays absent although its
// statement is valid. In the fourth, the third statement creates R1 again and fails: R1 and R2
// stay committed, R3 never runs, and the server's message must name R1. The last mixes a SET TERM
// procedure, double-quoted strings with ';' (the database is dialect 1) and a comment containing
// ';'.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptRunnerTest,
    testing::Values(
        RunCase{"UnterminatedLastStatementRunsNothing",
                "create table r1 (x integer);\r\ncreate table r2 (x integer)\r\n",
                RunCase::RefusedUnsplit,
                "Niezakończona instrukcja",
                {},
                {"R1", "R2"}},
        RunCase{"UnterminatedStringRunsNothing",
                "create table r1 (x integer);\r\ncreate table r2 (x varchar(5) default 'ab);\r\n",
                RunCase::RefusedUnsplit,
                "Niezakończony tekst",
                {},
                {"R1", "R2"}},
        RunCase{"TerminatorNeverSwitchedBackRunsNothing",
                "create table r1 (x integer);\r\nSET TERM ^ ;\r\ncreate table r2 (x integer);\r\n",
                RunCase::RefusedUnsplit,
                "Niezakończona instrukcja",
                {},
                {"R1", "R2"}},
        RunCase{"FailingStatementKeepsEarlierOnes",
                "create table r1 (x integer);\r\ncreate table r2 (x integer);\r\n"
                "create table r1 (y integer);\r\ncreate table r3 (x integer);\r\n",
                RunCase::FailsAtStatement,
                "R1",
                {"R1", "R2"},
                {"R3"}},
        RunCase{"ProcedureBetweenSetTermAndDialectOneStrings",
                "/******/\r\n\r\nSET TERM ^ ;\r\n\r\n"
                "create procedure r_p returns (v varchar(5)) as\r\n"
                "begin\r\n  v = \"a;b\";\r\n  suspend;\r\nend^\r\n\r\nSET TERM ; ^\r\n\r\n"
                "-- a comment; with a terminator\r\n"
                "create table r1 (x varchar(5) default \"x;y\");\r\n",
                RunCase::Runs,
                "",
                {"R_P", "R1"},
                {}}),
    [](const auto& info) { return std::string(info.param.name); });

// R1 is committed through the fixture, while the row inserted through the test connection stays
// pending. The script's DDL must not commit that row: after the rollback R2 exists and R1 is
// empty.
TEST_F(ScriptRunnerTest, DdlDoesNotCommitTheConnectionsPendingWork) {
    db_->Exec("create table r1 (x integer)");
    FbConnection connection(db_->ConnectionName(), "SYSDBA", HostDatabase::SysdbaPassword());
    connection.Attach();
    connection.ExecuteImmediate("insert into r1 values(1)");
    RunScript(connection, "create table r2 (x integer);\r\n");
    connection.RollbackRetaining();
    connection.Detach();
    EXPECT_TRUE(Exists("R2"));
    EXPECT_EQ(db_->ScalarInt("select count(*) from r1"), 0);
}

// The script's own commit saves rows 1 and 2. Row 3 stays in the connection's transaction and is
// undone by the rollback, leaving a count of 2.
TEST_F(ScriptRunnerTest, DataStatementsRideOnTheConnectionsTransaction) {
    FbConnection connection(db_->ConnectionName(), "SYSDBA", HostDatabase::SysdbaPassword());
    connection.Attach();
    RunScript(connection,
              "create table r1 (x integer);\r\ninsert into r1 values(1);\r\n"
              "insert into r1 values(2);\r\ncommit;\r\ninsert into r1 values(3);\r\n");
    connection.RollbackRetaining();
    connection.Detach();
    EXPECT_EQ(db_->ScalarInt("select count(*) from r1"), 2);
}

}  // namespace
}  // namespace zz
