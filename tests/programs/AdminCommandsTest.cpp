// The administration commands against the real database and peers: --check
// makes the logins delivery will make (and sends nothing), --set-password
// changes nothing but the password's line.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "config/Config.h"
#include "tests/programs/ServerFixture.h"
#include "tests/programs/ServerProcess.h"
#include "tests/support/peers/FtpPeer.h"
#include "tests/support/peers/PeerProcess.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"

namespace zz::test {
namespace {

namespace fs = std::filesystem;

// The credentials both peers accept. The cases pass "zle" instead of one of them to make a single
// login fail.
constexpr char kUser[] = "jan";
constexpr char kPassword[] = "tajne";

// ServerFixture supplies db_, Home(), AddModule, ValuesFor and RunServerCommand.
class AdminCommandsTest : public ServerFixture {};

// One module per way of delivery: the global account, a mail server of its
// own, an FTP server; each with one thing wrong in turn.
TEST_F(AdminCommandsTest, CheckLogsInAsDeliveryWouldAndSendsNothing) {
    // One SMTP peer plays both the global account and module 2's own server. It demands LOGIN
    // authentication with kUser and kPassword.
    SmtpPeer mail({.auth = "LOGIN", .user = kUser, .password = kPassword});
    FtpPeer ftp({.user = kUser, .password = kPassword});
    const std::string smtp = "127.0.0.1:" + std::to_string(mail.Port());
    const std::string files = "127.0.0.1:" + std::to_string(ftp.Port());
    // Each case changes exactly one of the global password, the global sender, the module's SMTP
    // password or the FTP password. lines are substrings the output must contain, each followed by
    // a newline.
    struct Case {
        const char* what;
        const char* globalPassword;
        const char* globalFrom;
        const char* modulePassword;
        const char* ftpPassword;
        std::vector<std::string> lines;  // each in the output
    };
    const Case cases[] = {
        {"all right",
         kPassword,
         "serwer@hurtpol.example",
         kPassword,
         kPassword,
         {"OK   konto SMTP globalne: " + smtp + " (zalogowano)",
          "OK   moduł @1 (kontrahent 1, WZ) SMTP: konto globalne",
          "OK   moduł @2 (kontrahent 2, FV) SMTP: " + smtp + " (zalogowano)",
          "OK   moduł @3 (kontrahent 1, ZD) FTP: " + files + " (zalogowano)"}},
        {"wrong password of the global account",
         "zle",
         "serwer@hurtpol.example",
         kPassword,
         kPassword,
         {"BŁĄD konto SMTP globalne " + smtp + ": 5.7.8 Authentication credentials invalid",
          "BŁĄD moduł @1 (kontrahent 1, WZ) SMTP: konto globalne: błąd",
          "OK   moduł @2 (kontrahent 2, FV) SMTP: " + smtp + " (zalogowano)"}},
        {"no sender of the global account",
         kPassword,
         "",
         kPassword,
         kPassword,
         {"BŁĄD konto SMTP globalne " + smtp +
          ": Błąd podczas wysyłania maila, nie podano adresu nadawcy wiadomości"}},
        {"wrong password of the module's own server",
         kPassword,
         "serwer@hurtpol.example",
         "zle",
         kPassword,
         {"OK   konto SMTP globalne: " + smtp + " (zalogowano)",
          "BŁĄD moduł @2 (kontrahent 2, FV) SMTP " + smtp +
              ": 5.7.8 Authentication credentials invalid"}},
        {"wrong FTP password",
         kPassword,
         "serwer@hurtpol.example",
         kPassword,
         "zle",
         {"BŁĄD moduł @3 (kontrahent 1, ZD) FTP " + files + ": Authentication failed."}},
    };
    // Modules are deleted and the configuration is rewritten per case, so every case starts from
    // the same three modules.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db_->Exec("delete from vex_mod");
        // Starts from the values pointing at the fixture database and the mail peer's port, then
        // sets the global login, password and sender for this case.
        ConfigValues values = ValuesFor(*db_, mail.Port());
        values.smtplogin = kUser;
        values.smtppass = c.globalPassword;
        values.smtpfrom = c.globalFrom;
        WriteConfig(Home(), values);
        // Module @1 delivers through the global account, so its check passes or fails with the
        // global login.
        AddModule("job.php", 1, "WZ");
        // Module @2 has its own SMTP server (smtp_dedicated 'T') on the same peer, logging in with
        // this case's module password.
        db_->Exec(
            "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
            "ftp_user, ftp_pass, zip, konmode, email_subject, email_msg, smtp_dedicated, "
            "smtp_host, smtp_port, smtp_email, smtp_user, smtp_pass, smtp_tls) values(2, 'FV', "
            "'job.php', 'sfEMail', 'a@b.example', '', 21, '', '', 'N', 'kmOdb', '', '', 'T', "
            "'127.0.0.1', " +
            std::to_string(mail.Port()) + ", 'modul@hurtpol.example', '" + kUser + "', '" +
            c.modulePassword + "', 'none')");
        // Module @3 delivers by FTP to the FTP peer with this case's FTP password.
        db_->Exec(
            "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
            "ftp_user, ftp_pass, zip, konmode, email_subject, email_msg) values(1, 'ZD', "
            "'job.php', 'sfFtp', '', '127.0.0.1', " +
            std::to_string(ftp.Port()) + ", '" + kUser + "', '" + c.ftpPassword +
            "', 'N', 'kmOdb', '', '')");
        // The expected lines name modules @1 to @3 as first, first+1 and first+2, so the three
        // inserts are taken to receive consecutive ids in insertion order.
        const std::string first = db_->Scalar("select min(modid) from vex_mod");

        const CommandResult check = RunServerCommand(Home(), {"--check"});
        // --check exits 0 only when every login succeeded, and 1 in each case with a fault.
        const bool allRight = std::string(c.what) == "all right";
        EXPECT_EQ(check.code, allRight ? 0 : 1) << check.output;
        for (std::string line : c.lines) {
            // "@n": the n-th module of this case.
            if (const auto at = line.find('@'); at != std::string::npos) {
                // Replaces the two characters "@n" with first plus n minus 1. For example, with
                // first "41", "@2" becomes 41 + 1 = 42. Only one digit after '@' is read.
                line.replace(at, 2, std::to_string(std::stoll(first) + (line[at + 1] - '1')));
            }
            // Searching for the line plus "\n" requires the expected text to end where an output
            // line ends, not merely to start a longer line.
            EXPECT_NE(check.output.find(line + "\n"), std::string::npos) << line << "\n"
                                                                         << check.output;
        }
    }
    // Checked after all cases: no mail reached the peer and no FTP command started with STOR.
    // rfind(…, 0) returns 0 only for such a prefix.
    EXPECT_TRUE(mail.Messages().empty());
    for (const std::string& command : ftp.Commands()) {
        EXPECT_NE(command.rfind("STOR", 0), 0u) << command;
    }
}

// The password's line is added or replaced; every other line, the owner and
// the rights that let a service's group read the file stay as they were.
TEST_F(AdminCommandsTest, SetPasswordWritesOnlyThePasswordLine) {
    // before is the file as written. after is the expected file, with '@' marking where the new
    // password line goes.
    const struct {
        const char* what;
        const char* which;
        const char* key;
        std::string before;
        std::string after;  // "@" stands for the scrambled password line
    } cases[] = {
        {"database password of a file not filled in", "db", "pass", "[config]\r\n; komentarz\r\n",
         "[config]\r\n; komentarz\r\n@"},
        {"mail password of a file not filled in", "smtp", "smtppass", "[config]\r\n",
         "[config]\r\n@"},
        {"a password replaced", "db", "pass",
         "[config]\r\nlogin=SYSDBA\r\npass=stare\r\nsmtpport=25\r\n",
         "[config]\r\nlogin=SYSDBA\r\n@smtpport=25\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder home("zz-password");
        const std::string path = home.Path() + "config.ini";
        // Written verbatim with CRLF line ends, because the test compares the result byte for
        // byte.
        std::ofstream(path) << c.before;
        // Set to 0640 first, so the permission check below shows that the command kept the mode.
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

        const std::string password = "Nowe Hasło 1";
        // The new password is given on standard input, ended by a newline.
        const CommandResult set =
            RunServerCommand(home.Path(), {"--set-password", c.which}, password + "\n");
        EXPECT_EQ(set.code, 0) << set.output;
        std::string expected = c.after;
        // '@' becomes key=scrambled password followed by CRLF. In the third case the old
        // pass=stare line is replaced in place, between the login line and the smtpport line.
        expected.replace(expected.find('@'), 1,
                         std::string(c.key) + "=" + ScramblePassword(ToCp1250(password)) + "\r\n");
        EXPECT_EQ(ReadWholeFile(path), expected);
        // Masked to permission bits, the mode must be exactly 0640: owner read and write, group
        // read.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
}

}  // namespace
}  // namespace zz::test
