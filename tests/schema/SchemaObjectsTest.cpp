// The installed objects at work on the real server: numbering and date
// triggers, domain checks, the job-queuing procedures and the insert triggers
// on the host's document tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"

namespace zz {
namespace {

using test::HostDatabase;

// Arguments are pasted in as SQL literals, so callers quote strings themselves or pass null; the
// defaults are values the domains accept.
std::string ModuleInsert(const std::string& modid, const std::string& kon,
                         const std::string& dokmask, const std::string& sendform = "'sfEMail'",
                         const std::string& konmode = "'kmOdb'",
                         const std::string& smtpDedicated = "'N'") {
    return "insert into vex_mod(modid, kon, dokmask, plugname, sendform, email, ftp_host, "
           "ftp_port, ftp_user, ftp_pass, email_subject, email_msg, zip, smtp_dedicated, "
           "smtp_host, smtp_port, smtp_email, smtp_user, smtp_pass, konmode) values(" +
           modid + ", " + kon + ", " + dokmask + ", 'doc.php', " + sendform +
           ", 'a@b.pl', '', 21, '', '', 'Temat', 'Tresc', 'N', " + smtpDedicated +
           ", '', 25, '', '', '', " + konmode + ")";
}
// The job goes to contractor 1 with 2001 dates and an empty ERRMSG; jobid and status are SQL
// literals too.
std::string JobInsert(const std::string& jobid, const std::string& dokument,
                      const std::string& status = "'ejsIdle'") {
    return "insert into vex_job(jobid, dokument, kon, data, status, errmsg) values(" + jobid +
           ", " + dokument + ", 1, '2001-01-01', " + status + ", '')";
}

// One database serves the whole suite, with the schema installed once; SetUp empties the job and
// module tables and the VEX_ flags, so each test starts from the same state.
class InstalledSchema : public testing::Test {
protected:
    static void SetUpTestSuite() {
        db_ = new HostDatabase("schema-objects");
        test::InstallSchema(*db_);
    }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }
    void SetUp() override {
        db_->Exec("delete from vex_job");
        db_->Exec("delete from vex_mod");
        // starting with removes only the VEX_ parameters, such as VEX_AT_OEW, and keeps ZAVUZADA.
        db_->Exec("delete from mat_cfg where parametr starting with 'VEX_'");
    }

    // A module of contractor kon for the document types in dokmask.
    static void AddModule(int kon, const std::string& dokmask, const std::string& modid = "null") {
        // The mask is quoted here, so callers pass it bare.
        db_->Exec(ModuleInsert(modid, std::to_string(kon), "'" + dokmask + "'"));
    }
    static void SetFlag(const std::string& name, const std::string& value) {
        db_->Exec("insert into mat_cfg(parametr, wartosc) values('" + name + "', '" + value + "')");
    }
    static std::int64_t Jobs() { return db_->ScalarInt("select count(*) from vex_job"); }

    static HostDatabase* db_;
};

HostDatabase* InstalledSchema::db_ = nullptr;

// --- JOBID and MODID numbering ---------------------------------------------

struct NumberingCase {
    const char* name;
    bool jobTable;
    std::vector<int> existing;
    std::string given;  // the number given on insert
    std::int64_t expected;
};

class Numbering : public InstalledSchema, public testing::WithParamInterface<NumberingCase> {};

TEST_P(Numbering, GivesHighestPlusOneOrOne) {
    const NumberingCase& c = GetParam();
    // Each row gets a distinct DOC<n> in dokument or dokmask, so the last row, DOC<n>, can be
    // found again after the insert.
    auto insert = [&](const std::string& id, int n) {
        const std::string doc = "'DOC" + std::to_string(n) + "'";
        db_->Exec(c.jobTable ? JobInsert(id, doc) : ModuleInsert(id, "1", doc));
    };
    int n = 0;
    for (int id : c.existing) {
        insert(std::to_string(id), ++n);
    }
    insert(c.given, ++n);
    const std::string table = c.jobTable ? "vex_job" : "vex_mod";
    const std::string key = c.jobTable ? "jobid" : "modid";
    const std::string keyColumn = c.jobTable ? "dokument" : "dokmask";
    // Traced for JobNullAfterHighest41: rows 3, 41 and 7 become DOC1 to DOC3, and null on DOC4
    // gives 42, the highest plus one, not the count or the last number plus one.
    EXPECT_EQ(db_->ScalarInt("select " + key + " from " + table + " where " + keyColumn +
                             " = 'DOC" + std::to_string(n) + "'"),
              c.expected);
}

// Null and 0 are both replaced by a new number, while any other given number is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, Numbering,
    testing::Values(NumberingCase{"JobNullInEmptyTable", true, {}, "null", 1},
                    NumberingCase{"JobZeroInEmptyTable", true, {}, "0", 1},
                    NumberingCase{"JobNullAfterHighest41", true, {3, 41, 7}, "null", 42},
                    NumberingCase{"JobZeroAfterHighest41", true, {41}, "0", 42},
                    NumberingCase{"JobGivenNumberKept", true, {41}, "5", 5},
                    NumberingCase{"ModuleNullInEmptyTable", false, {}, "null", 1},
                    NumberingCase{"ModuleZeroAfterHighest41", false, {41, 2}, "0", 42},
                    NumberingCase{"ModuleGivenNumberKept", false, {41}, "9", 9}),
    [](const auto& info) { return std::string(info.param.name); });

// --- date stamping of T_VEX_JOB_BIU0 -----------------------------------------

struct StampCase {
    const char* name;
    std::vector<std::string> statements;  // on job 1, which sits in ejsError with 2001 dates
    bool data, dataGen, dataSent;         // which columns now carry a fresh time
};

class DateStamping : public InstalledSchema, public testing::WithParamInterface<StampCase> {};

TEST_P(DateStamping, StampsOnlyTheColumnOfTheNewState) {
    // All three dates start in 2001 in state ejsError, so any fresh date must come from the
    // statements of the case.
    db_->Exec(
        "insert into vex_job(jobid, dokument, kon, data, data_gen, data_sent, status, errmsg) "
        "values(1, 'WZ 1', 1, '2001-01-01', '2001-01-01', '2001-01-01', 'ejsError', '')");
    ASSERT_EQ(db_->ScalarInt("select count(*) from vex_job where data = '2001-01-01' and "
                             "data_gen = '2001-01-01' and data_sent = '2001-01-01'"),
              1);
    for (const std::string& sql : GetParam().statements) {
        db_->Exec(sql);
    }
    // current_timestamp - 1 is one day back, so fresh means stamped within the last day.
    auto fresh = [](const std::string& column) {
        return db_->ScalarInt("select count(*) from vex_job where jobid = 1 and " + column +
                              " > current_timestamp - 1") == 1;
    };
    EXPECT_EQ(fresh("data"), GetParam().data);
    EXPECT_EQ(fresh("data_gen"), GetParam().dataGen);
    EXPECT_EQ(fresh("data_sent"), GetParam().dataSent);
}

// Only ejsIdle, ejsDone and ejsSent stamp a column. An update that keeps ejsDone stamps DATA_GEN
// again, but not when it also sets attempts and next try. An insert in ejsIdle replaces the DATA
// it was given.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateStamping,
    testing::Values(
        StampCase{"ToIdle", {"update vex_job set status = 'ejsIdle'"}, true, false, false},
        StampCase{"ToDone", {"update vex_job set status = 'ejsDone'"}, false, true, false},
        StampCase{"ToSent", {"update vex_job set status = 'ejsSent'"}, false, false, true},
        StampCase{"ToError", {"update vex_job set status = 'ejsError'"}, false, false, false},
        StampCase{
            "ErrorTextOnlyChangesNoDate", {"update vex_job set errmsg = 'x'"}, false, false, false},
        StampCase{"DoneTwiceStampsEachTime",
                  {"update vex_job set status = 'ejsDone', data_gen = '2001-01-01'",
                   "update vex_job set data_gen = '2001-01-01', status = 'ejsDone'"},
                  false,
                  true,
                  false},
        // Another failed delivery attempt generates nothing.
        StampCase{"FailedAttemptKeepsDataGen",
                  {"update vex_job set status = 'ejsDone'",
                   "update vex_job set data_gen = '2001-01-01', attempts = 1, "
                   "next_try = current_timestamp"},
                  false,
                  false,
                  false},
        StampCase{"InsertInIdleStampsData",
                  {"delete from vex_job",
                   "insert into vex_job(jobid, dokument, kon, data, status, errmsg) "
                   "values(1, 'WZ 2', 1, '2001-01-01', 'ejsIdle', '')"},
                  true,
                  false,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- domain checks -----------------------------------------------------------

struct RefusedCase {
    const char* name;
    std::string statement;
};

class DomainChecks : public InstalledSchema, public testing::WithParamInterface<RefusedCase> {};

// Every refused statement must throw and leave both tables empty.
TEST_P(DomainChecks, RefuseTheValue) {
    EXPECT_THROW(db_->Exec(GetParam().statement), std::exception);
    EXPECT_EQ(Jobs() + db_->ScalarInt("select count(*) from vex_mod"), 0);
}

// State names are matched in their exact case, so EJSIDLE is refused; the last case puts Y into
// the T/N flag smtp_dedicated.
INSTANTIATE_TEST_SUITE_P(
    Cases, DomainChecks,
    testing::Values(RefusedCase{"UnknownJobState", JobInsert("1", "'WZ 1'", "'ejsWait'")},
                    RefusedCase{"JobStateInOtherCase", JobInsert("1", "'WZ 1'", "'EJSIDLE'")},
                    RefusedCase{"JobStateNull", JobInsert("1", "'WZ 1'", "null")},
                    RefusedCase{"UnknownSendForm", ModuleInsert("1", "1", "'WZ'", "'sfMail'")},
                    RefusedCase{"SendFormNull", ModuleInsert("1", "1", "'WZ'", "null")},
                    RefusedCase{"UnknownContractorKind",
                                ModuleInsert("1", "1", "'WZ'", "'sfFtp'", "'kmX'")},
                    RefusedCase{"FlagOtherThanTN",
                                ModuleInsert("1", "1", "'WZ'", "'sfFtp'", "'kmDos'", "'Y'")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstalledSchema, DomainChecksLetTheValidValuesIn) {
    db_->Exec(ModuleInsert("1", "1", "'WZ'", "'sfFtp'", "'kmDos'", "'T'"));
    for (const char* state : {"'ejsIdle'", "'ejsDone'", "'ejsSent'", "'ejsError'"}) {
        // The state text doubles as the document symbol, and null lets the table number each row.
        db_->Exec(JobInsert("null", state, state));
    }
    EXPECT_EQ(Jobs(), 4);
}

// --- PRC_VEX_DOKINSERT ---------------------------------------------------------

struct DokInsertCase {
    const char* name;
    std::string call;      // arguments of PRC_VEX_DOKINSERT
    std::string inserted;  // DOKUMENT of the new job, "" for none
};

class DokInsert : public InstalledSchema, public testing::WithParamInterface<DokInsertCase> {};

// Contractor 5 has a mask of WZ and FV, and contractor 6 has one with a blank part. A queued job
// is numbered 1 in the emptied table and starts in ejsIdle with no error, no DATA_GEN and a fresh
// DATA.
TEST_P(DokInsert, QueuesAJobWhenAModuleMatches) {
    AddModule(5, "WZ,FV");
    AddModule(6, "OF|  ");  // the only mask that matches a missing document
    db_->Exec("execute procedure prc_vex_dokinsert(" + GetParam().call + ")");
    if (GetParam().inserted.empty()) {
        EXPECT_EQ(Jobs(), 0);
        return;
    }
    ASSERT_EQ(Jobs(), 1);
    EXPECT_EQ(db_->Scalar("select dokument from vex_job"), GetParam().inserted);
    EXPECT_EQ(db_->ScalarInt("select count(*) from vex_job where jobid = 1 and "
                             "status = 'ejsIdle' and errmsg = '' and data_gen is null and "
                             "data > current_timestamp - 1"),
              1);
}

// Types match regardless of case but are stored as given. A null document is queued only for the
// blank part of contractor 6's mask, stored as two blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, DokInsert,
    testing::Values(DokInsertCase{"TypeInMask", "'WZ 12/2026', 5", "WZ 12/2026"},
                    DokInsertCase{"SecondTypeInMask", "'FV 1/2026', 5", "FV 1/2026"},
                    DokInsertCase{"TypeInOtherCase", "'wz 3', 5", "wz 3"},
                    DokInsertCase{"TypeNotInMask", "'ZD 1/2026', 5", ""},
                    DokInsertCase{"OtherContractor", "'WZ 12/2026', 7", ""},
                    DokInsertCase{"NullContractor", "'WZ 12/2026', null", ""},
                    DokInsertCase{"NullDocumentWithoutBlankMask", "null, 5", ""},
                    DokInsertCase{"NullDocumentWithBlankMask", "null, 6", "  "}),
    [](const auto& info) { return std::string(info.param.name); });

// --- PRC_VEX_AUTO_TASK and the insert triggers -------------------------------

struct AutoTaskCase {
    const char* name;
    std::string flagValue;  // "-" for no MAT_CFG row
    bool queued;
};

class AutoTask : public InstalledSchema, public testing::WithParamInterface<AutoTaskCase> {};

// The procedure reads the named MAT_CFG flag and queues only when it is exactly T.
TEST_P(AutoTask, QueuesOnlyWhenTheFlagIsT) {
    AddModule(5, "WZ");
    if (GetParam().flagValue != "-") {
        SetFlag("VEX_AT_OEW", GetParam().flagValue);
    }
    db_->Exec("execute procedure prc_vex_auto_task('VEX_AT_OEW', 'WZ 5/2026', 5)");
    EXPECT_EQ(Jobs(), GetParam().queued ? 1 : 0);
}

// Lower-case t, a leading blank, an empty value and a missing row all count as off.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoTask,
    testing::Values(AutoTaskCase{"FlagT", "T", true}, AutoTaskCase{"FlagN", "N", false},
                    AutoTaskCase{"FlagLowerT", "t", false}, AutoTaskCase{"FlagBlankT", " T", false},
                    AutoTaskCase{"FlagEmpty", "", false}, AutoTaskCase{"NoFlagRow", "-", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct TriggerCase {
    const char* name;
    std::string table;
    std::string flag;  // the flag switched on
    bool queued;
};

class InsertTriggers : public InstalledSchema, public testing::WithParamInterface<TriggerCase> {};

TEST_P(InsertTriggers, QueueANewDocumentWhenTheirFlagIsOn) {
    // One module covers all three document types, so only the flags decide whether a job is
    // queued.
    AddModule(5, "WZ,ZD,OF");
    SetFlag(GetParam().flag, "T");
    // Every flag except the one under test is set to N, so a job can come only from the table's
    // own flag.
    for (const char* other : {"VEX_AT_OEW", "VEX_AT_DZA", "VEX_AT_OFE"}) {
        if (GetParam().flag != other) {
            SetFlag(other, "N");
        }
    }
    // Each host table gets the type its trigger expects: MAT_OEW WZ, MAT_DZA ZD, MAT_OFE OF.
    const std::string doc = GetParam().table == "MAT_OEW"   ? "WZ 9/2026"
                            : GetParam().table == "MAT_DZA" ? "ZD 9/2026"
                                                            : "OF 9/2026";
    db_->Exec("insert into " + GetParam().table + "(dokument, kon) values('" + doc + "', 5)");
    if (!GetParam().queued) {
        EXPECT_EQ(Jobs(), 0);
    } else {
        ASSERT_EQ(Jobs(), 1);
        // The host's CHAR(10) symbol arrives with its padding.
        EXPECT_EQ(db_->Scalar("select dokument from vex_job"), doc + " ");
    }
    // SetUp does not clear the host tables, so the document is removed here.
    db_->Exec("delete from " + GetParam().table + " where dokument = '" + doc + "'");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertTriggers,
    testing::Values(TriggerCase{"IssueDocument", "MAT_OEW", "VEX_AT_OEW", true},
                    TriggerCase{"SupplierOrder", "MAT_DZA", "VEX_AT_DZA", true},
                    TriggerCase{"Offer", "MAT_OFE", "VEX_AT_OFE", true},
                    TriggerCase{"IssueDocumentOtherFlag", "MAT_OEW", "VEX_AT_DZA", false},
                    TriggerCase{"SupplierOrderOtherFlag", "MAT_DZA", "VEX_AT_OFE", false},
                    TriggerCase{"OfferOtherFlag", "MAT_OFE", "VEX_AT_OEW", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstalledSchema, InsertTriggersSitAtPosition200) {
    for (const char* name : {"T_VEX_MAT_OFE_AI0", "T_VEX_MAT_OEW_AI0", "T_VEX_MAT_DZA_AI0"}) {
        // Type 2 is "after insert"; inactive 0 is active.
        EXPECT_EQ(db_->ScalarInt("select count(*) from rdb$triggers where rdb$trigger_name = '" +
                                 std::string(name) +
                                 "' and rdb$trigger_sequence = 200 and rdb$trigger_type = 2 "
                                 "and rdb$trigger_inactive = 0"),
                  1)
            << name;
    }
}

// --- PRC_VEX_CHECKMOD and PRC_VEX_CHECKMOD_EX --------------------------------

struct CheckModCase {
    const char* name;
    std::string select;
    std::string answer;
};

class CheckMod : public InstalledSchema, public testing::WithParamInterface<CheckModCase> {};

// Contractor 5 has two modules, yet each call must return exactly one row with T or N.
TEST_P(CheckMod, AnswersTOrN) {
    AddModule(5, "WZ,FV");
    AddModule(5, "OF");
    EXPECT_EQ(db_->Scalar("select ret from " + GetParam().select), GetParam().answer);
    EXPECT_EQ(db_->ScalarInt("select count(*) from " + GetParam().select), 1);
}

// Types are matched regardless of case, so fv finds FV in the first mask.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckMod,
    testing::Values(CheckModCase{"ContractorWithModules", "prc_vex_checkmod(5)", "T"},
                    CheckModCase{"ContractorWithout", "prc_vex_checkmod(8)", "N"},
                    CheckModCase{"TypeInOneMask", "prc_vex_checkmod_ex(5, 'OF')", "T"},
                    CheckModCase{"TypeInOtherCase", "prc_vex_checkmod_ex(5, 'fv')", "T"},
                    CheckModCase{"TypeInNoMask", "prc_vex_checkmod_ex(5, 'ZD')", "N"},
                    CheckModCase{"TypeOfOtherContractor", "prc_vex_checkmod_ex(8, 'WZ')", "N"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zz
