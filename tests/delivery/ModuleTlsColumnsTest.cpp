// The module columns SMTP_TLS and FTP_TLS: a new database gets them, and a
// database whose modules were made under the first thirteen scripts keeps
// every module, each with the defaults "may" and "none".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Error.h"
#include "db/schema/ResPatches.h"
#include "delivery/ModuleTls.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"

namespace zz {
namespace {

using test::HostDatabase;

// Each test gets its own "module-tls" database. SetUp points the configuration at it before any
// patch runs.
class ModuleTlsColumnsTest : public testing::Test {
protected:
    void SetUp() override { db_.PointConfigHere(); }

    // Installs only the given resources, as SYSDBA on the local host against this test's database
    // file, and returns InstallPatches' result.
    bool Install(const std::vector<EmbeddedResource>& resources) {
        return InstallPatches("127.0.0.1", db_.Path(), "SYSDBA", HostDatabase::SysdbaPassword(),
                              resources);
    }
    // The insert names no TLS columns, so smtp_tls and ftp_tls take whatever the schema gives
    // them, which is what the tests check. sendform is spliced into the SQL between quotes, so it
    // must not contain a quote.
    void AddModule(int kon, const std::string& sendform) {
        db_.Exec(
            "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
            "ftp_user, ftp_pass, email_subject, email_msg, zip, smtp_dedicated, smtp_host, "
            "smtp_port, smtp_email, smtp_user, smtp_pass, konmode) values(" +
            std::to_string(kon) + ", 'WZ', 'a.php', '" + sendform +
            "', 'a@b.pl', 'ftp.pl', 21, 'u', 'p', 'Temat', 'Tresc', 'N', 'T', 'smtp.pl', 25, "
            "'n@b.pl', 'u', 'p', 'kmOdb')");
    }

    HostDatabase db_{"module-tls"};
    // Records the message boxes raised during installation. It is cleared before the upgrade, so
    // only the upgrade's boxes count as failures.
    test::RecordingMessageBoxes boxes_;
};

TEST_F(ModuleTlsColumnsTest, ModulesOfTheThirteenScriptsSurviveWithTheDefaults) {
    std::vector<EmbeddedResource> first;
    // Names are compared as strings, which picks the first thirteen scripts only because the
    // numbers are zero-padded to three digits. The count assertion below guards this.
    for (const auto& r : EmbeddedResources())
        if (r.name <= std::string_view("PATCH_013"))
            first.push_back(r);
    ASSERT_EQ(first.size(), 13u);
    ASSERT_TRUE(Install(first));
    AddModule(1, "sfEMail");
    AddModule(2, "sfFtp");
    boxes_.Clear();

    // Applies the full set over a database that already holds the first thirteen scripts and two
    // modules.
    ASSERT_TRUE(Install(EmbeddedResources()));
    for (const auto& box : boxes_.Boxes())
        ADD_FAILURE() << box.text;
    EXPECT_EQ(db_.ScalarInt("select count(*) from patches where modul = 'ZAVUZADA' and id = 15"),
              1);
    EXPECT_EQ(db_.ScalarInt("select count(*) from vex_mod"), 2);
    // list() over the subquery ordered by kon builds one "kon:smtp_tls:ftp_tls" string per row, so
    // both rows are compared at once.
    EXPECT_EQ(db_.Scalar("select list(kon || ':' || smtp_tls || ':' || ftp_tls, ',') from "
                         "(select * from vex_mod order by kon)"),
              "1:may:none,2:may:none");
    // Reads the stored defaults back through ModuleTls::FromColumns to check that they parse as
    // the expected levels.
    const ModuleTls tls =
        ModuleTls::FromColumns(db_.Scalar("select smtp_tls from vex_mod where kon = 1"),
                               db_.Scalar("select ftp_tls from vex_mod where kon = 1"));
    EXPECT_EQ(tls.smtp, TlsLevel::May);
    EXPECT_EQ(tls.ftp, TlsLevel::None);
}

TEST_F(ModuleTlsColumnsTest, NewDatabaseTakesTheFourLevelsAndNothingElse) {
    ASSERT_TRUE(Install(EmbeddedResources()));
    AddModule(1, "sfEMail");
    db_.Exec("update vex_mod set smtp_tls = 'tls', ftp_tls = 'starttls'");
    EXPECT_EQ(db_.Scalar("select smtp_tls || ftp_tls from vex_mod"), "tlsstarttls");
    // 'ssl', an empty string and NULL must each make the update fail.
    for (const char* wrong : {"'ssl'", "''", "null"}) {
        EXPECT_ANY_THROW(db_.Exec(std::string("update vex_mod set ftp_tls = ") + wrong)) << wrong;
    }
    // The rejected updates leave the last accepted value in place.
    EXPECT_EQ(db_.Scalar("select ftp_tls from vex_mod"), "starttls");
}

}  // namespace
}  // namespace zz
