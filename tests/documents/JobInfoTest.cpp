// LoadJobInfo against the real server: the module join, capacities and
// trimming, the flag, the firm parameters and the two join failures.
#include <cstring>
#include <string>

#include "base/Encoding.h"
#include "documents/FieldKinds.h"
#include "documents/JobInfo.h"
#include "tests/documents/DocumentsFixture.h"

namespace zz::testing_documents {
namespace {

// Builds vex_job and vex_mod in the fixture's database with only the columns LoadJobInfo reads.
// The contractor and firm rows the tests expect come from the host database.
class JobInfoTest : public DocumentsTest {
protected:
    void SetUp() override {
        DocumentsTest::SetUp();
        // Stops if the base SetUp failed, because db_ may not exist.
        if (HasFatalFailure()) {
            return;
        }
        // The program's two tables as far as the job information reads them
        // (FTP_HOST wider than the program's own, to show the cut to 128).
        db_->Exec(
            "create table vex_job (jobid integer not null primary key, dokument varchar(10) "
            "not null, kon integer not null)");
        db_->Exec(
            "create table vex_mod (modid integer not null primary key, kon integer not null, "
            "dokmask varchar(256) not null, email varchar(255) not null, "
            "ftp_host varchar(400) not null, ftp_port integer not null, "
            "ftp_user varchar(256) not null, ftp_pass varchar(256) not null, "
            "email_subject varchar(128) default '' not null, "
            "email_msg varchar(255) default '' not null, smtp_dedicated char(1), "
            "smtp_host varchar(256) default '' not null, smtp_port integer default 0 not null, "
            "smtp_email varchar(256) default '' not null, smtp_user varchar(256) default '' not "
            "null, smtp_pass varchar(256) default '' not null)");
    }

    // Text values are padded with blanks to show which fields are trimmed. smtpDedicated is
    // spliced in as raw SQL, so callers pass a quoted value or null.
    void AddModule(int modid, int kon, const std::string& mask, const std::string& smtpDedicated,
                   const std::string& ftpHost = "ftp.example.com") {
        db_->Exec(
            "insert into vex_mod (modid, kon, dokmask, email, ftp_host, ftp_port, ftp_user, "
            "ftp_pass, email_subject, email_msg, smtp_dedicated, smtp_host, smtp_port, "
            "smtp_email, smtp_user, smtp_pass) values (" +
            std::to_string(modid) + ", " + std::to_string(kon) + ", '" + mask +
            "', '  biuro@żurawik.pl ', '" + ftpHost +
            "', 2121, '  ftp user  ', ' tajne ', ' Dokument [DOK] ', '  Treść  ', " +
            smtpDedicated +
            ", ' smtp.example.com ', 587, ' nadawca@example.com ', ' login ', ' hasło ')");
    }

    // Finds the field by name in the module and firm tables, reads its fixed buffer at the given
    // offset and converts it from Windows-1250. An unknown name fails the test and returns an
    // empty string.
    std::string Text(const TJobInfo& info, const char* name) {
        for (const auto& fields : {kJobInfoModuleFields, kJobInfoFirmFields}) {
            for (const JobInfoField& field : fields) {
                if (std::strcmp(field.name, name) == 0) {
                    return FromCp1250(
                        TextOf(reinterpret_cast<const unsigned char*>(&info) + field.offset,
                               field.capacity));
                }
            }
        }
        ADD_FAILURE() << name;
        return {};
    }
};

TEST_F(JobInfoTest, FillsModuleContractorAndFirmFields) {
    // The 300-character host is padded with two blanks on each side. It is expected trimmed and
    // then cut to the first 128 characters.
    const std::string host300 = "h" + std::string(299, 'x');
    AddModule(5, 1, "WZ,FV", "'T'", "  " + host300 + "  ");
    db_->Exec("insert into vex_job (jobid, dokument, kon) values (10, 'WZ 1/2026', 1)");
    TJobInfo info;
    // The struct is zeroed so that the padding check below only sees what the loader wrote.
    std::memset(&info, 0, sizeof info);
    ASSERT_TRUE(LoadJobInfo(info, 10));
    EXPECT_TRUE(ErrorLines().empty());

    EXPECT_EQ("biuro@żurawik.pl", Text(info, "Email"));
    // The raw buffer holds the Windows-1250 byte for "ż", not its UTF-8 form.
    EXPECT_EQ(std::string("biuro@\xBF"
                          "urawik.pl"),
              TextOf(info.Email));  // Windows-1250
    EXPECT_EQ("Dokument [DOK]", Text(info, "EmailSubject"));
    // Trimming depends on the field. Email, EmailSubject and the SMTP fields are trimmed, while
    // EmailMsg, FtpUser and FtpPass keep their blanks.
    EXPECT_EQ("  Treść  ", Text(info, "EmailMsg"));  // not trimmed
    EXPECT_EQ(host300.substr(0, 128), Text(info, "FtpHost"));
    EXPECT_EQ(2121, info.FtpPort);
    EXPECT_EQ("  ftp user  ", Text(info, "FtpUser"));  // blanks kept
    EXPECT_EQ(" tajne ", Text(info, "FtpPass"));
    EXPECT_EQ(5, info.ModId);
    EXPECT_EQ("ŻURAWIK", Text(info, "KonLogo"));
    EXPECT_EQ("Sklep „Żurawik” Zdzisław Gęślarz", Text(info, "KonNazwa"));
    EXPECT_EQ(1, info.SmtpDedicated);
    EXPECT_EQ("smtp.example.com", Text(info, "SmtpHost"));
    EXPECT_EQ(587, info.SmtpPort);
    EXPECT_EQ("nadawca@example.com", Text(info, "SmtpEmail"));
    EXPECT_EQ("login", Text(info, "SmtpUser"));
    EXPECT_EQ("hasło", Text(info, "SmtpPass"));

    EXPECT_EQ("HURTPOL", Text(info, "FrmLogo"));
    EXPECT_EQ("Hurtownia Spożywcza „Hurtpol” Sp. z o.o.", Text(info, "FrmNazwa"));
    EXPECT_EQ("Łódź", Text(info, "FrmMiejsc"));
    EXPECT_EQ("90-418", Text(info, "FrmKod"));
    EXPECT_EQ("12 1020 3352 0000 1102 0012 3456", Text(info, "FrmKonto"));  // from OPIS
    EXPECT_TRUE(AllZero(info.Pad1, sizeof info.Pad1));

    const auto log = Log();
    ASSERT_FALSE(log.empty());
    // The first log line announces the load. The success line, of kind 'S', may come anywhere
    // after it.
    EXPECT_EQ("Ładowanie dodatkowych danych dla JobID=[10]", log.front().text);
    bool ok = false;
    for (const LogLine& line : log) {
        ok |=
            line.kind == 'S' && line.text == "Poprawnie załadowano dodatkowe danych dla JobID=[10]";
    }
    EXPECT_TRUE(ok);
}

// FRMKONTO1 is deleted, yet FRMKONTO1X still fills the account because parameters match by prefix.
// A blank value falls back to the trimmed OPIS, and NULL in both gives an empty field. 'N' gives a
// dedicated-SMTP flag of 0.
TEST_F(JobInfoTest, FirmParametersMatchByPrefixAndMayBeMissing) {
    AddModule(5, 1, "WZ", "'N'");
    db_->Exec("insert into vex_job (jobid, dokument, kon) values (10, 'WZ 1/2026', 1)");
    db_->Exec("delete from mat_cfg where parametr = 'FRMKONTO1'");
    db_->Exec(
        "insert into mat_cfg (parametr, wartosc, opis) values ('FRMKONTO1X', ' 99 1111 ', "
        "'opis')");
    db_->Exec(
        "update mat_cfg set wartosc = '   ', opis = '  Opis kodu ' where parametr = "
        "'FRMKOD'");
    db_->Exec("update mat_cfg set wartosc = null, opis = null where parametr = 'FRMULICA'");
    TJobInfo info;
    std::memset(&info, 0, sizeof info);
    ASSERT_TRUE(LoadJobInfo(info, 10));
    EXPECT_EQ("99 1111", Text(info, "FrmKonto"));
    EXPECT_EQ("Opis kodu", Text(info, "FrmKod"));
    EXPECT_EQ("", Text(info, "FrmUlica"));
    EXPECT_EQ(0, info.SmtpDedicated);

    // With no firm parameters at all, loading still succeeds and every firm field is left empty.
    db_->Exec("delete from mat_cfg");
    std::memset(&info, 0, sizeof info);
    ASSERT_TRUE(LoadJobInfo(info, 10));
    for (const JobInfoField& field : kJobInfoFirmFields) {
        EXPECT_EQ("", Text(info, field.name)) << field.name;
    }
}

// The first character decides the flag: 'T' or 'Y' in either case gives 1. Anything else,
// including NULL and '1', gives 0.
TEST_F(JobInfoTest, SmtpDedicatedIsTrueForValuesBeginningWithTOrY) {
    const struct {
        const char* stored;
        int flag;
    } cases[] = {{"'T'", 1}, {"'t'", 1},  {"'Y'", 1}, {"'y'", 1},
                 {"'N'", 0}, {"null", 0}, {"'1'", 0}};
    // Only vex_mod is emptied between cases, so each case uses a new job id to avoid clashing with
    // the vex_job rows already inserted.
    int job = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        db_->Exec("delete from vex_mod");
        AddModule(job, 1, "WZ", c.stored);
        db_->Exec("insert into vex_job (jobid, dokument, kon) values (" + std::to_string(job) +
                  ", 'WZ 1/2026', 1)");
        TJobInfo info;
        std::memset(&info, 0, sizeof info);
        ASSERT_TRUE(LoadJobInfo(info, job));
        EXPECT_EQ(c.flag, info.SmtpDedicated);
        ++job;
    }
}

// Job 20 matches two modules whose masks both accept WZ. Job 21 matches no mask. Job 22 has a
// module, but its contractor has no customer row. Job 404 does not exist. Each case must return
// false without throwing and write exactly one error line.
TEST_F(JobInfoTest, JoinFailuresLogOneLineAndReturnFalse) {
    AddModule(1, 1, "WZ", "'N'");
    AddModule(2, 1, "WZ,FV", "'N'");
    AddModule(3, 7, "ZD", "'N'");  // supplier 7 has no customer row
    db_->Exec(
        "insert into vex_job (jobid, dokument, kon) values (20, 'WZ 1/2026', 1)");  // 2 modules
    db_->Exec("insert into vex_job (jobid, dokument, kon) values (21, 'OF 4/2026', 1)");  // none
    db_->Exec("insert into vex_job (jobid, dokument, kon) values (22, 'ZD 3/2026', 7)");
    const struct {
        int job;
        const char* message;
    } cases[] = {
        {20, "Błąd łączenia vex_mod<->vex_job, RecordCount>1"},
        {21, "Błąd łączenia vex_mod<->vex_job, RecordCount=0"},
        {22, "Błąd łączenia vex_mod<->vex_job, RecordCount=0"},
        {404, "Błąd łączenia vex_mod<->vex_job, RecordCount=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        // The log is cleared for each case, so the single-error check counts only this case's
        // lines.
        EventLog::Instance().Clear();
        TJobInfo info;
        std::memset(&info, 0, sizeof info);
        bool loaded = true;
        EXPECT_NO_THROW(loaded = LoadJobInfo(info, c.job));
        EXPECT_FALSE(loaded);
        const auto errors = ErrorLines();
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ("TJobInfo Błąd ładowania dodatkowych danych dla JobID=[" + std::to_string(c.job) +
                      "], " + c.message,
                  errors[0]);
    }
}

}  // namespace
}  // namespace zz::testing_documents
