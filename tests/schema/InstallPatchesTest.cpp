// InstallPatches against fresh fixture databases: which scripts run, what
// PATCHES and MAT_CFG hold afterwards, and which boxes the operator sees.
#include "db/schema/ResPatches.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "tests/db/LogCapture.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"

namespace zz {
namespace {

using test::HostDatabase;
using test::RecordedBox;
using test::RecordingMessageBoxes;

// Gives today's local date as YYYYMMDD, e.g. 20260305, the form in which PATCHES.DATA is compared
// here; 16 bytes hold the 8 digits and the terminator.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// Each test gets its own fresh database and a box recorder that is installed for the test's
// lifetime, so every box InstallPatches shows is kept and answered without a person.
class InstallPatchesTest : public testing::Test {
protected:
    // Points AppConfig at this database, through which the MAT_CFG parameter ZAVUZADA is written.
    void SetUp() override { db_.PointConfigHere(); }

    bool Install(const std::vector<EmbeddedResource>& resources = EmbeddedResources(),
                 const std::string& login = "SYSDBA",
                 const std::string& password = HostDatabase::SysdbaPassword()) {
        // Defaults install every embedded script as SYSDBA; tests pass a smaller resource list or
        // another login.
        return InstallPatches("127.0.0.1", db_.Path(), login, password, resources);
    }

    // The ids recorded for ZavuzaDa, ascending: "1,2,3".
    std::string Recorded() {
        // list over the ordered subquery joins the ids with commas, so three recorded scripts read
        // "1,2,3" and rows of other modules are left out.
        return db_.Scalar(
            "select list(id, ',') from (select id from patches where modul = 'ZAVUZADA' "
            "order by id)");
    }

    // RDB$RELATIONS holds names in upper case, so callers pass names such as VEX_JOB.
    bool Exists(const std::string& relation) {
        return db_.ScalarInt("select count(*) from rdb$relations where rdb$relation_name = '" +
                             relation + "'") > 0;
    }

    // The numbers of every embedded script: "1,2,...,13,15".
    static std::string AllRecorded() {
        // substr(6) drops the "PATCH_" prefix and stoi drops the leading zeros; e.g. PATCH_015
        // gives 15.
        std::string ids;
        for (const auto& r : EmbeddedResources())
            ids +=
                (ids.empty() ? "" : ",") + std::to_string(std::stoi(std::string(r.name.substr(6))));
        return ids;
    }
    // One PATCHES row is expected for each embedded script.
    static std::int64_t AllCount() { return static_cast<std::int64_t>(EmbeddedResources().size()); }

    HostDatabase db_{"schema-install"};
    RecordingMessageBoxes boxes_;
};

// A box matches only when its kind, text and caption are all equal.
MATCHER_P3(IsBox, kind, text, caption, "") {
    return arg.kind == kind && arg.text == text && arg.caption == caption;
}

TEST_F(InstallPatchesTest, FreshDatabaseGetsAllScriptsOnce) {
    // A fresh database shows exactly one box, the information about the first installation, and
    // gets every script recorded with today's date.
    ASSERT_TRUE(Install());
    EXPECT_THAT(boxes_.Boxes(),
                testing::ElementsAre(IsBox(BoxKind::Information, kFirstInstallText, "Informacja")));
    EXPECT_EQ(Recorded(), AllRecorded());
    EXPECT_EQ(db_.ScalarInt("select count(*) from patches where modul = 'ZAVUZADA' and data = '" +
                            Today() + "'"),
              AllCount());
    EXPECT_EQ(db_.Scalar("select wartosc from mat_cfg where parametr = 'ZAVUZADA'"), "T");
    EXPECT_TRUE(Exists("VEX_JOB"));
    EXPECT_TRUE(Exists("VEX_MOD"));

    // Clearing the recorder lets the second run be judged on its own boxes.
    boxes_.Clear();
    // The second run must find every script recorded: it shows no box and adds no PATCHES row.
    ASSERT_TRUE(Install());
    EXPECT_TRUE(boxes_.Boxes().empty());
    EXPECT_EQ(db_.ScalarInt("select count(*) from patches"), AllCount());
}

// The attempt columns of the retried deliveries come to a job table that
// already holds rows: every row gets no attempts and no next try, and keeps
// its dates (the upgrade writes no row).
TEST_F(InstallPatchesTest, JobsOfEarlierScriptsGetTheAttemptColumns) {
    // Names are compared as text, which follows the numbers because they are zero-padded to three
    // digits, so this keeps scripts 1 to 15.
    std::vector<EmbeddedResource> earlier;
    for (const auto& r : EmbeddedResources())
        if (r.name < std::string_view("PATCH_016"))
            earlier.push_back(r);
    ASSERT_TRUE(Install(earlier));
    // Three rows in the states that existed before script 16, all with 2001 dates.
    for (const char* state : {"ejsIdle", "ejsDone", "ejsError"})
        db_.Exec(
            std::string("insert into vex_job(dokument, kon, data, status, errmsg) values('WZ 1', "
                        "1, '2001-01-01', '") +
            state + "', '')");
    // coalesce turns a null DATA_GEN into "-", so the snapshot can be compared as a single string.
    const std::string dates =
        "select list(jobid || ':' || data || ':' || coalesce(data_gen, '-'), ',') from "
        "(select * from vex_job order by jobid)";
    const std::string before = db_.Scalar(dates);
    boxes_.Clear();

    // Only the remaining scripts run now, on a table that already holds rows.
    ASSERT_TRUE(Install());
    EXPECT_EQ(db_.ScalarInt("select count(*) from patches where modul = 'ZAVUZADA' and id = 16"),
              1);
    // Each of the three existing rows must come out with 0 attempts and no next try.
    EXPECT_EQ(db_.ScalarInt("select count(*) from vex_job where attempts = 0 and next_try is null"),
              3);
    EXPECT_EQ(db_.Scalar(dates), before);
    // After the upgrade the attempts column refuses null.
    EXPECT_ANY_THROW(db_.Exec("update vex_job set attempts = null"));
}

// A host whose document symbols are wider than VEX_JOB.DOKUMENT: saving a
// document never fails for the queuing trigger's sake, whether the symbol
// fits, does not fit, automatic queuing is off or the contractor has no
// module. A symbol that does not fit is queued as an error, cut to 10, with
// its whole text in ERRMSG. The scripts come to a database that holds jobs.
TEST_F(InstallPatchesTest, WideHostSymbolsNeverFailTheHostsSave) {
    // The host column is widened before any script runs, so the queuing objects meet symbols
    // longer than their own 10 characters.
    db_.Exec("alter table mat_oew alter dokument type char(30)");
    std::vector<EmbeddedResource> earlier;
    // Scripts before 18 are installed first, so the later ones land on a table that holds a job.
    for (const auto& r : EmbeddedResources())
        if (r.name < std::string_view("PATCH_018"))
            earlier.push_back(r);
    ASSERT_TRUE(Install(earlier));
    db_.Exec(
        "insert into vex_job(dokument, kon, data, status, errmsg) values('WZ 1', 1, "
        "'2001-01-01', 'ejsSent', '')");
    boxes_.Clear();
    ASSERT_TRUE(Install());
    EXPECT_TRUE(boxes_.Boxes().empty());
    EXPECT_EQ(db_.Scalar("select dokument || '|' || status from vex_job"), "WZ 1|ejsSent");
    db_.Exec("delete from vex_job");
    // Only contractor 1 has a module, for WZ and FV; contractor 2 serves as the case without a
    // module.
    db_.Exec(
        "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
        "ftp_user, ftp_pass, zip, konmode, email_subject, email_msg) values(1, 'WZ,FV', 'a.php', "
        "'sfEMail', 'a@b.pl', '', 21, '', '', 'N', 'kmOdb', '', '')");

    // The tail of the ERRMSG expected for a symbol that does not fit, after the symbol itself.
    const std::string tooLong =
        "] jest dłuższy niż 10 znaków kolumny VEX_JOB.DOKUMENT; zadanie "
        "zapisano z symbolem obciętym";
    struct Case {
        const char* symbol;
        int kon;
        const char* flag;
        std::string job;  // "dokument|status|errmsg", "" for none
    };
    // Traced: "WZ 9/2026" has 9 characters and is stored padded to 10. "FV/12345678" has 11, so it
    // is cut to "FV/1234567" and queued as ejsError. Flag N or a contractor without a module
    // queues nothing.
    const Case cases[] = {
        {"WZ 9/2026", 1, "T", "WZ 9/2026 |ejsIdle|"},
        {"FV/12345678", 1, "T", "FV/1234567|ejsError|Symbol dokumentu=[FV/12345678" + tooLong},
        {"FV/12345679", 1, "N", ""},
        {"FV/12345670", 2, "T", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        // Each case starts from an empty queue and exactly one VEX_AT_OEW row.
        db_.Exec("delete from vex_job");
        db_.Exec("delete from mat_cfg where parametr = 'VEX_AT_OEW'");
        db_.Exec(std::string("insert into mat_cfg(parametr, wartosc) values('VEX_AT_OEW', '") +
                 c.flag + "')");
        EXPECT_NO_THROW(db_.Exec(std::string("insert into mat_oew(dokument, kon) values('") +
                                 c.symbol + "', " + std::to_string(c.kon) + ")"));
        // coalesce over max yields "" when no job was queued, matching the cases that expect none.
        EXPECT_EQ(db_.Scalar("select coalesce(max(dokument || '|' || status || '|' || errmsg), '') "
                             "from vex_job"),
                  c.job);
    }
    // Called by the host itself, the queuing procedure takes a wide symbol too.
    db_.Exec("delete from vex_job");
    // Traced: the 22-character symbol keeps its first 10 characters, "WZ 123456/", and the job is
    // queued as ejsError.
    EXPECT_NO_THROW(db_.Exec("execute procedure prc_vex_dokinsert('WZ 123456/2026/ODDZIAL', 1)"));
    EXPECT_EQ(db_.Scalar("select dokument || '|' || status from vex_job"), "WZ 123456/|ejsError");
}

TEST_F(InstallPatchesTest, RecordsOneToTenGetTheLaterScriptsOnly) {
    const auto& all = EmbeddedResources();
    // Only the first ten scripts are installed, as a database that stopped at script 10 would
    // hold.
    ASSERT_TRUE(Install({all.begin(), all.begin() + 10}));
    ASSERT_EQ(Recorded(), "1,2,3,4,5,6,7,8,9,10");
    // A module made before script 11 must survive the column it adds.
    db_.Exec(
        "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
        "ftp_user, ftp_pass, email_subject, email_msg, zip, smtp_dedicated, smtp_host, "
        "smtp_port, smtp_email, smtp_user, smtp_pass) values(1, 'WZ', 'a.php', 'sfEMail', "
        "'a@b.pl', '', 21, '', '', '', '', 'N', 'N', '', 25, '', '', '')");
    boxes_.Clear();

    ASSERT_TRUE(Install());
    EXPECT_TRUE(boxes_.Boxes().empty());  // scripts 1..10 did not run again
    EXPECT_EQ(Recorded(), AllRecorded());
    // The module made before script 11 comes out with konmode kmOdb.
    EXPECT_EQ(db_.Scalar("select konmode from vex_mod"), "kmOdb");
    // The three insert triggers on the host tables must sit at position 200 after the upgrade.
    EXPECT_EQ(db_.ScalarInt("select count(*) from rdb$triggers where rdb$trigger_name "
                            "starting with 'T_VEX_MAT_' and rdb$trigger_sequence = 200"),
              3);
}

TEST_F(InstallPatchesTest, RecordsOfAnotherModuleDoNotCount) {
    // Rows 1 to 13 of another module must not be taken as ZavuzaDa's own.
    for (int id = 1; id <= 13; ++id) {
        db_.Exec("insert into patches(id, data, modul) values(" + std::to_string(id) +
                 ", '20200101', 'VANTOR')");
    }
    // The install runs every script, shows the first-installation box and leaves the other
    // module's 13 rows as they were.
    ASSERT_TRUE(Install());
    EXPECT_EQ(boxes_.Boxes().size(), 1u);  // the first-installation box
    EXPECT_EQ(Recorded(), AllRecorded());
    EXPECT_EQ(db_.ScalarInt("select count(*) from patches where modul = 'VANTOR'"), 13);
}

// A user of its own that may attach but has no right on any table; dropped
// at the end.
class UserWithoutRights {
public:
    // The process id in the name keeps test runs on the same server from meeting each other's
    // user.
    explicit UserWithoutRights(HostDatabase& db)
        : db_(db), name_("ZZ_NORIGHTS_" + std::to_string(getpid())) {
        db_.Exec("create user " + name_ + " password 'zz-pass'");
    }
    // A failed drop is swallowed, because an exception thrown from a destructor during unwinding
    // would end the program.
    ~UserWithoutRights() {
        try {
            db_.Exec("drop user " + name_);
        } catch (const std::exception&) {
            // Left for the server's administrator; the test's verdict stands.
        }
    }
    const std::string& Name() const { return name_; }

private:
    HostDatabase& db_;
    std::string name_;
};

TEST_F(InstallPatchesTest, UnreadablePatchesInstallNothingAndLogTheReason) {
    UserWithoutRights noRights(db_);
    struct Case {
        const char* name;
        std::string setupSql;
        std::string login;
        std::string password;
        std::string reason;  // part of the database's message
    };
    // One case lacks the right to read PATCHES and the other lacks the table itself; in both the
    // check of patch 1 fails before anything runs.
    const Case cases[] = {
        {"no right to read PATCHES", "", noRights.Name(), "zz-pass", "no permission"},
        {"no PATCHES table", "drop table patches", "SYSDBA", HostDatabase::SysdbaPassword(),
         "Table unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the second case changes the database, and it comes last, so the first case still
        // finds PATCHES.
        if (!c.setupSql.empty()) {
            db_.Exec(c.setupSql);
        }
        // A capture per case, so lines[0] is the first line of this case's run.
        test::LogCapture log;
        // InstallPatches still returns true here, but shows no box, creates no table and writes no
        // ZAVUZADA row.
        EXPECT_TRUE(Install(EmbeddedResources(), c.login, c.password));
        EXPECT_TRUE(boxes_.Boxes().empty());
        EXPECT_FALSE(Exists("VEX_JOB"));
        EXPECT_EQ(db_.ScalarInt("select count(*) from mat_cfg where parametr = 'ZAVUZADA'"), 0);
        const auto lines = log.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].kind, 'R');
        // rfind with position 0 returns 0 only when the text starts with the prefix.
        EXPECT_EQ(lines[0].text.rfind("ResPatches Błąd sprawdzania patcha o id 1: ", 0), 0u)
            << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.reason), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find("PATCHES"), std::string::npos) << lines[0].text;
    }
}

TEST_F(InstallPatchesTest, MissingConnectionValueDoesNothing) {
    const std::string password = HostDatabase::SysdbaPassword();
    // In each call one of the four values is "ERR", in three of them with blanks, tabs or line
    // ends around it; every call must return false without any box and without touching PATCHES.
    const std::vector<std::vector<std::string>> calls = {
        {" ERR", db_.Path(), "SYSDBA", password},
        {"127.0.0.1", "ERR\t", "SYSDBA", password},
        {"127.0.0.1", db_.Path(), "\r\nERR ", password},
        {"127.0.0.1", db_.Path(), "SYSDBA", "ERR"},
    };
    for (const auto& v : calls) {
        EXPECT_FALSE(InstallPatches(v[0], v[1], v[2], v[3]));
    }
    EXPECT_TRUE(boxes_.Boxes().empty());
    EXPECT_EQ(db_.ScalarInt("select count(*) from patches"), 0);
}

TEST_F(InstallPatchesTest, ConnectionFailureShowsTheErrorBox) {
    // A database file that does not exist makes the connection fail; exactly one error box is
    // shown and the call returns false.
    EXPECT_FALSE(InstallPatches("127.0.0.1", db_.Path() + ".missing", "SYSDBA",
                                HostDatabase::SysdbaPassword()));
    EXPECT_THAT(
        boxes_.Boxes(),
        testing::ElementsAre(
            IsBox(BoxKind::Error, "Błąd modułu ResPatches: Błąd łączenia z bazą danych", "Błąd")));
}

// Small scripts in place of the embedded ones; each case differs only by data.
struct FailureCase {
    // Each case lists its SQL setup, its scripts as name and text, the expected return value, the
    // expected error-box prefixes, the recorded ids, the tables that must exist or not, and the
    // ZAVUZADA value.
    const char* name;
    std::vector<std::string> setupSql;  // run before the installation
    std::vector<std::pair<std::string, std::string>> resources;
    bool result;
    std::vector<std::string> errorBoxes;  // after the first-installation box
    std::string recorded;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    std::string zavuzada = "T";  // MAT_CFG ZAVUZADA afterwards, "" for no row
};

// Deriving from InstallPatchesTest gives each case its own fresh database and box recorder.
class InstallPatchesFailure : public InstallPatchesTest,
                              public testing::WithParamInterface<FailureCase> {};

TEST_P(InstallPatchesFailure, IsReportedAndHandled) {
    const FailureCase& c = GetParam();
    for (const std::string& sql : c.setupSql) {
        db_.Exec(sql);
    }
    std::vector<EmbeddedResource> resources;
    // Each pair becomes one EmbeddedResource of name and script text.
    for (const auto& [name, text] : c.resources) {
        resources.push_back({name, text});
    }
    EXPECT_EQ(Install(resources), c.result);

    const std::vector<RecordedBox> boxes = boxes_.Boxes();
    // Every case expects the first-installation information box ahead of its error boxes, so there
    // is one box more than listed.
    ASSERT_EQ(boxes.size(), c.errorBoxes.size() + 1);
    EXPECT_EQ(boxes[0].kind, BoxKind::Information);
    for (std::size_t i = 0; i < c.errorBoxes.size(); ++i) {
        const RecordedBox& box = boxes[i + 1];
        EXPECT_EQ(box.kind, BoxKind::Error);
        EXPECT_EQ(box.caption, "Błąd");
        // Statement errors end with the server's own text.
        EXPECT_EQ(box.text.substr(0, c.errorBoxes[i].size()), c.errorBoxes[i]) << box.text;
    }
    EXPECT_EQ(Recorded(), c.recorded);
    for (const std::string& name : c.present) {
        EXPECT_TRUE(Exists(name)) << name;
    }
    for (const std::string& name : c.absent) {
        EXPECT_FALSE(Exists(name)) << name;
    }
    EXPECT_EQ(db_.Scalar("select wartosc from mat_cfg where parametr = 'ZAVUZADA'"), c.zavuzada);
}

// Scripts end in CR LF, as the embedded ones must.
const std::string kA1 = "create table a1 (x integer);\r\n";
const std::string kA3 = "create table a3 (x integer);\r\n";

// The last statement of PATCH_002 in the first case has no terminator, so that whole script is
// refused. In the second, a1 already exists, so PATCH_002 stops after creating a2. The script
// named PATCH_00X ends the run with false. PATCH_0001 and README are not taken as scripts. A
// trigger refusing PATCHES id 2 leaves a2 created but unrecorded. A failing first script leaves no
// ZAVUZADA row.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallPatchesFailure,
    testing::Values(
        FailureCase{"UnsplittableScriptRunsNothingAndTheNextOneRuns",
                    {},
                    {{"PATCH_001", kA1},
                     {"PATCH_002", "create table a2 (x integer);\r\ncreate table a4 (x integer)"},
                     {"PATCH_003", kA3}},
                    true,
                    {"Błąd modułu ResPatches: Skrypt jest niepoprawny syntaktycznie"},
                    "1,3",
                    {"A1", "A3"},
                    {"A2", "A4"}},
        FailureCase{"FailingStatementStopsItsScriptOnly",
                    {},
                    {{"PATCH_001", kA1},
                     {"PATCH_002",
                      "create table a2 (x integer);\r\ncreate table a1 (x integer);\r\n"
                      "create table a4 (x integer);\r\n"},
                     {"PATCH_003", kA3}},
                    true,
                    {"Błąd modułu ResPatches: Błąd wykonywania patcha o id 2: "},
                    "1,3",
                    {"A1", "A2", "A3"},
                    {"A4"}},
        FailureCase{"BadPatchNumberStopsTheList",
                    {},
                    {{"PATCH_010", kA3}, {"PATCH_00X", kA3}, {"PATCH_001", kA1}},
                    false,
                    {"Błąd modułu ResPatches: Błąd wykonywania patchy"},
                    "1",
                    {"A1"},
                    {"A3"}},
        FailureCase{"OtherResourcesAreNotScripts",
                    {},
                    {{"PATCH_0001", "create table a2 (x integer);"},
                     {"PATCH_001", kA1},
                     {"README", "create table a3 (x integer);"}},
                    true,
                    {},
                    "1",
                    {"A1"},
                    {"A2", "A3"}},
        FailureCase{"PatchThatCannotBeRecordedIsReported",
                    {"create exception e_no_patch 'no'",
                     "create trigger patches_refuse_2 for patches before insert as begin "
                     "if (new.id = 2) then exception e_no_patch; end"},
                    {{"PATCH_001", kA1},
                     {"PATCH_002", "create table a2 (x integer);\r\n"},
                     {"PATCH_003", kA3}},
                    true,
                    {"Błąd modułu ResPatches: Błąd oznaczania patcha o id 2 jako wykonanego"},
                    "1,3",
                    {"A1", "A2", "A3"},
                    {}},
        FailureCase{
            "FailingFirstScriptDoesNotAnnounceTheProgram",
            {},
            {{"PATCH_001", kA1 + "create table a2 (x no_such_domain);\r\n"}, {"PATCH_002", kA3}},
            true,
            {"Błąd modułu ResPatches: Błąd wykonywania patcha o id 1: "},
            "2",
            {"A1", "A3"},
            {"A2"},
            ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Script 1 inserts row 1 and is recorded. Script 2 inserts row 2 and then fails on a missing
// table, so its insert is rolled back and a1 holds one row.
TEST_F(InstallPatchesTest, DataOfARecordedScriptIsKeptAndOfAFailedOneRolledBack) {
    const std::string first = kA1 + "insert into a1 values(1);\r\n";
    const std::string second =
        "insert into a1 values(2);\r\ninsert into no_such_table values(3);\r\n";
    EXPECT_TRUE(Install({{"PATCH_001", first}, {"PATCH_002", second}}));
    EXPECT_EQ(Recorded(), "1");
    EXPECT_EQ(db_.ScalarInt("select count(*) from a1"), 1);
}

}  // namespace
}  // namespace zz
