// The headless server as a service manager runs it: stop signals during a
// job, two servers on one database, the administration commands.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "config/Config.h"
#include "tests/programs/ServerFixture.h"
#include "tests/programs/ServerProcess.h"
#include "tests/support/common/WaitUntil.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/peers/MailParse.h"
#include "tests/support/peers/PeerProcess.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"

namespace zz::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// This empty subclass gives the tests their own suite name. They still share the fixture's static
// program folder, database and SMTP peer.
class ServerTest : public ServerFixture {};

// systemctl stop sends SIGTERM to the server; Ctrl+C in a terminal or
// KillMode=control-group reaches its whole process group. The job under way
// finishes its step and is written back; generated, it is delivered by the
// next run, once.
TEST_F(ServerTest, StopDuringGenerationLeavesTheJobGeneratedForTheNextRunAndExitsZero) {
    // slow.php makes the marker before its 2 s pause, so once the marker exists, a job is in the
    // middle of generation.
    const std::string marker = WriteSlowScript();
    AddModule("slow.php");
    // The scenario runs twice: first the signal goes to the server process alone, then to its
    // whole group, which includes the generator it started.
    for (const bool wholeGroup : {false, true}) {
        SCOPED_TRACE(wholeGroup ? "SIGTERM to the group" : "SIGTERM to the server");
        // Clearing the jobs and the marker keeps the first pass's job and marker from satisfying
        // the waits of the second pass.
        db_->Exec("delete from vex_job");
        fs::remove(marker);
        // This baseline makes the mail checks count only the mails of this pass.
        const std::size_t before = smtp_->Messages().size();
        QueueJobs(1);
        const auto job = db_->ScalarInt("select max(jobid) from vex_job");
        const std::string status = "select status from vex_job where jobid=" + std::to_string(job);
        {
            // The inner scope ends this server before "next" starts. Wait has already recorded its
            // status, so the destructor sends no SIGKILL.
            ServerProcess server(Home(), "stop");
            ASSERT_TRUE(WaitUntil([&] { return fs::exists(marker); }, 30s)) << server.Output();
            if (wholeGroup) {
                server.SignalGroup(SIGTERM);
            } else {
                server.Signal(SIGTERM);
            }
            const std::optional<int> code = server.Wait(60s);
            ASSERT_TRUE(code.has_value()) << server.Output();
            EXPECT_EQ(*code, 0) << server.Output();
            // ejsDone with no new mail means the job was generated but not delivered when the
            // server stopped.
            EXPECT_EQ(db_->Scalar(status), "ejsDone") << server.Output();
            EXPECT_EQ(smtp_->Messages().size(), before);
        }
        // The different name gives this server its own lock folder and wake-up event, so it starts
        // as a separate run would.
        ServerProcess next(Home(), "next");
        EXPECT_TRUE(WaitUntil([&] { return db_->Scalar(status) == "ejsSent"; }, 60s))
            << next.Output();
        next.Signal(SIGTERM);
        EXPECT_EQ(next.Wait(60s), std::optional<int>(0)) << next.Output();
        // Exactly one more mail shows that the job generated before the stop was delivered once,
        // not twice and not lost.
        EXPECT_EQ(smtp_->Messages().size(), before + 1);
    }
}

TEST_F(ServerTest, TwoServersOnOneDatabaseDeliverEveryJobOnce) {
    AddModule("job.php");
    // Both servers start on the same queue of 100 jobs.
    QueueJobs(100);
    ServerProcess first(Home(), "first");
    ServerProcess second(Home(), "second");

    // The fixture's count of waiting jobs reaching zero marks the end, and the outputs of both
    // servers are shown if it never does.
    ASSERT_TRUE(WaitUntil([&] { return Waiting() == 0; }, 120s))
        << first.Output() << second.Output();
    std::this_thread::sleep_for(1s);  // a stray second delivery would show by now
    int empty = 0;
    const auto byJob = MailsByJob(&empty);
    // There are 100 mails spread over 100 distinct job numbers, so no job can have a second mail.
    EXPECT_EQ(NewMails(), 100u);
    EXPECT_EQ(byJob.size(), 100u);
    EXPECT_EQ(empty, 0);
    // One ran the jobs, the other stood by.
    const std::string standby = "Tryb rezerwowy: zadania wykonuje ";
    // Either server may become the active one, so the standby row is searched in both outputs
    // together.
    EXPECT_NE((first.Output() + second.Output()).find(standby), std::string::npos);
}

TEST_F(ServerTest, StandbyTakesOverWhenTheActiveServerIsKilled) {
    AddModule("job.php");
    QueueJobs(100);
    auto first = std::make_unique<ServerProcess>(Home(), "first");
    // Waiting for 20 mails makes sure the first server is active and delivering before the second
    // one starts.
    ASSERT_TRUE(WaitUntil([&] { return NewMails() >= 20; }, 60s)) << first->Output();
    ServerProcess second(Home(), "second");
    std::this_thread::sleep_for(1s);

    // These counts only feed the printed report, because how far the first server got depends on
    // timing.
    const auto atKill = db_->ScalarInt("select count(*) from vex_job where status='ejsSent'");
    const auto inHand = db_->ScalarInt("select count(*) from vex_job where status='ejsDone'");
    // SIGKILL to the group also ends any generator the first server started, so nothing of it
    // keeps working after the kill.
    first->SignalGroup(SIGKILL);
    first->Wait(10s);
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return Waiting() == 0; }, 120s)) << second.Output();
    const auto takeover =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - killed);

    int empty = 0;
    const auto byJob = MailsByJob(&empty);
    int duplicates = 0;
    // Each job adds its mail count minus one. Counts of 1, 1 and 2 give one duplicate.
    for (const auto& [name, count] : byJob) {
        duplicates += count - 1;
    }
    // The takeover time and the duplicates are printed rather than asserted, apart from the bound
    // below, because they vary from run to run.
    std::printf(
        "killed after %lld sent with %lld generated in hand; standby finished in %lld s; "
        "%d duplicate(s)\n",
        static_cast<long long>(atKill), static_cast<long long>(inHand),
        static_cast<long long>(takeover.count()), duplicates);
    EXPECT_EQ(byJob.size(), 100u);  // every document at least once
    EXPECT_EQ(empty, 0);
    EXPECT_LE(duplicates, 1);  // at most the delivery that was on the wire
}

// The dry run writes what the real run delivers, for a document of each
// class, and leaves the job's row as it was.
TEST_F(ServerTest, DryRunWritesWhatTheRealRunDelivers) {
    // Each document's symbol, contractor number and mask go into both the module and the queued
    // job, so the job matches its module.
    const struct {
        const char* symbol;
        int kon;
        const char* mask;
    } documents[] = {{"WZ 1/2026", 1, "WZ"},
                     {"FV 7/2026", 2, "FV"},
                     {"ZD 3/2026", 1, "ZD"},
                     {"OF 4/2026", 2, "OF"}};
    for (const auto& d : documents) {
        SCOPED_TRACE(d.symbol);
        // Clearing vex_mod as well leaves only the module for this document's class.
        db_->Exec("delete from vex_job");
        db_->Exec("delete from vex_mod");
        AddModule("sample_plugin.so", d.kon, d.mask);
        // The procedure queues a job for the document, and max(jobid) picks up that job.
        db_->Exec("execute procedure prc_vex_dokinsert('" + std::string(d.symbol) + "', " +
                  std::to_string(d.kon) + ")");
        const std::string job = db_->Scalar("select max(jobid) from vex_job");
        // Status, error message and generation date are joined into one string, so a single
        // comparison shows whether the dry run changed any of them.
        const std::string row =
            "select status || '|' || errmsg || '|' || coalesce(data_gen, '') "
            "from vex_job where jobid=" +
            job;
        const std::string before = db_->Scalar(row);
        // The folder is named after the job and emptied first, so no file from an earlier pass is
        // counted.
        const std::string dir = Home() + "dry-" + job + "/";
        fs::remove_all(dir);

        const CommandResult dry = RunServerCommand(Home(), {"--generate", job, dir});
        ASSERT_EQ(dry.code, 0) << dry.output;
        EXPECT_EQ(db_->Scalar(row), before);
        std::map<std::string, std::string> written;
        for (const auto& entry : fs::directory_iterator(dir)) {
            written[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
            // The command's output names each file it wrote on a "Plik: " row.
            EXPECT_NE(dry.output.find("Plik: " + entry.path().string()), std::string::npos)
                << dry.output;
        }
        // Exactly one file is required, so comparing the first map entry with the single
        // attachment is meaningful.
        ASSERT_EQ(written.size(), 1u);

        const std::size_t mails = smtp_->Messages().size();
        // The real run delivers the same job, and its latest mail is compared with the dry run's
        // file by name and content.
        ServerProcess server(Home(), "real");
        ASSERT_TRUE(WaitUntil([&] { return Waiting() == 0; }, 30s)) << server.Output();
        server.Signal(SIGTERM);
        server.Wait(30s);
        ASSERT_EQ(smtp_->Messages().size(), mails + 1);
        const ParsedMail mail = ParseMail(smtp_->Messages().back().emlPath);
        ASSERT_EQ(mail.attachments.size(), 1u);
        EXPECT_EQ(written.begin()->first, mail.attachments[0].fileName);
        EXPECT_EQ(written.begin()->second, mail.attachments[0].bytes);
    }
    // With a job number this test never queued, the dry run ends with code 1.
    const CommandResult missing = RunServerCommand(Home(), {"--generate", "999999", Home() + "x"});
    EXPECT_EQ(missing.code, 1);
}

// The administration commands on a database that has never seen the program.
TEST_F(ServerTest, AdministrationOnAFreshDatabase) {
    // This test uses its own folder and database instead of the fixture's, so the schema has never
    // been installed.
    TempFolder home("zz-admin");
    fs::create_directories(home.Path() + "plugins");
    HostDatabase fresh("admin");
    ConfigValues values = ValuesFor(fresh, smtp_->Port());
    // A wrong password comes first, so the first check fails at the connection.
    values.pass = "zle";
    WriteConfig(home.Path(), values);

    CommandResult check = RunServerCommand(home.Path(), {"--check"});
    EXPECT_NE(check.code, 0);
    EXPECT_NE(check.output.find("BŁĄD połączenie z bazą danych"), std::string::npos)
        << check.output;

    // The password arrives on standard input, ending with a newline; "db" selects the database
    // password.
    const CommandResult set = RunServerCommand(home.Path(), {"--set-password", "db"},
                                               HostDatabase::SysdbaPassword() + "\n");
    EXPECT_EQ(set.code, 0) << set.output;
    // After the write, config.ini must be readable and writable by its owner only, with mode 0600.
    EXPECT_EQ(fs::status(home.Path() + "config.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream ini(home.Path() + "config.ini");
    const std::string text((std::istreambuf_iterator<char>(ini)), {});
    // The password as typed must not appear anywhere in the file.
    EXPECT_EQ(text.find(HostDatabase::SysdbaPassword()), std::string::npos);  // scrambled

    // Now the connection works, but the check fails on the schema, which was never installed.
    check = RunServerCommand(home.Path(), {"--check"});
    EXPECT_NE(check.code, 0);  // the schema is missing
    EXPECT_NE(check.output.find("BŁĄD schemat: 0 z"), std::string::npos) << check.output;

    const CommandResult install = RunServerCommand(home.Path(), {"--install-schema"});
    EXPECT_EQ(install.code, 0) << install.output;
    EXPECT_EQ(fresh.Scalar("select wartosc from mat_cfg where parametr='ZAVUZADA'"), "T");
    // A second install over the installed schema must also succeed.
    EXPECT_EQ(RunServerCommand(home.Path(), {"--install-schema"}).code, 0);

    check = RunServerCommand(home.Path(), {"--check"});
    EXPECT_EQ(check.code, 0) << check.output;
    EXPECT_NE(check.output.find("OK   połączenie z bazą danych: połączono\n"), std::string::npos)
        << check.output;

    // A module whose mail server does not answer.
    fresh.Exec(
        "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
        "ftp_user, ftp_pass, zip, konmode, email_subject, email_msg, smtp_dedicated, smtp_host, "
        "smtp_port, smtp_email) values(1, 'WZ', 'job.php', 'sfEMail', 'a@b.example', '', 21, '', "
        "'', 'N', 'kmOdb', '', '', 'T', '127.0.0.1', 9, 'modul@b.example')");
    check = RunServerCommand(home.Path(), {"--check"});
    EXPECT_NE(check.code, 0);
    // The login of delivery, which fails where the connection fails (libcurl's
    // text, with the milliseconds it took).
    EXPECT_NE(check.output.find("BŁĄD moduł 1 (kontrahent 1, WZ) SMTP 127.0.0.1:9: Failed to "
                                "connect to 127.0.0.1 port 9 after "),
              std::string::npos)
        << check.output;

    // The correct password is restored, so only the unreachable address can make the check fail.
    values.databaseip = "127.0.0.77";  // no server there
    values.pass = HostDatabase::SysdbaPassword();
    WriteConfig(home.Path(), values);
    check = RunServerCommand(home.Path(), {"--check"});
    EXPECT_NE(check.code, 0);
    // The message names the host with port 3050, the Firebird default, although config.ini gives
    // only the address.
    EXPECT_NE(check.output.find("Nie można połączyć się z hostem=[127.0.0.77:3050]"),
              std::string::npos)
        << check.output;
}

TEST_F(ServerTest, StartsWithoutADisplayAndInstallsTheSchemaWithoutABox) {
    TempFolder home("zz-nodisplay");
    fs::create_directories(home.Path() + "plugins");
    // The generator goes into this fresh folder, since the fixture's program folder is not used
    // here.
    std::ofstream(home.Path() + "plugins/job.php") << kJobScript;
    HostDatabase fresh("nodisplay");
    WriteConfig(home.Path(), ValuesFor(fresh, smtp_->Port()));

    // ServerProcess removes DISPLAY and WAYLAND_DISPLAY, so this server starts with no display.
    ServerProcess server(home.Path(), "nodisplay");
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Both conditions are needed: a patches row shows the schema was installed at start,
            // and the waiting row shows the server went on to its main loop.
            return fresh.ScalarInt("select count(*) from patches where modul='ZAVUZADA'") > 0 &&
                   server.Output().find("Oczekiwanie na zadania") != std::string::npos;
        },
        60s))
        << server.Output();
    fresh.Exec(
        "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
        "ftp_user, ftp_pass, zip, konmode, email_subject, email_msg) values(1, 'WZ', 'job.php', "
        "'sfEMail', 'a@b.example', '', 21, '', '', 'N', 'kmOdb', '', '')");
    fresh.Exec("execute procedure prc_vex_dokinsert('WZ 1/2026', 1)");
    EXPECT_TRUE(
        WaitUntil([&] { return fresh.Scalar("select status from vex_job") == "ejsSent"; }, 30s))
        << server.Output();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(30s), std::optional<int>(0));
    const std::string output = server.Output();
    // "<6>" and "<5>" are the syslog prefixes for info and notice, so rows of both levels must
    // appear.
    EXPECT_NE(output.find("<6>"), std::string::npos);
    EXPECT_NE(output.find("<5>"), std::string::npos);
    // The first installation's box became a log row.
    EXPECT_NE(output.find("Informacja: ZavuzaDa poprawnie połączył się z bazą danych."),
              std::string::npos)
        << output;
}

// What config.ini cannot give back whole is refused before anything is
// written, with a message saying why, and no row claims the file was saved.
TEST_F(ServerTest, SetPasswordRefusesWhatItCannotStoreWhole) {
    TempFolder home("zz-password");
    WriteConfig(home.Path(), ValuesFor(*db_, smtp_->Port()));
    const std::string path = home.Path() + "config.ini";
    const std::string before = ReadWholeFile(path);
    const std::string refused = "Nie zapisano hasła: ";
    struct Case {
        const char* which;
        std::string input;
        std::string message;
    };
    // The cases are a 25-character database password against the limit of 20, a Cyrillic password
    // outside Windows-1250, and a password with a leading space.
    const Case cases[] = {
        {"db", "1234567890123456789012345\n",
         refused + "Hasło ma 25 znaków, a zapisać można najwyżej 20"},
        {"smtp", "hasło-пароль\n",
         refused + "Hasło zawiera znaki spoza strony kodowej Windows-1250"},
        {"db", " tajne\n",
         refused +
             "Hasło zaczyna się lub kończy spacją albo znakiem sterującym, które program pomija"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const CommandResult result =
            RunServerCommand(home.Path(), {"--set-password", c.which}, c.input);
        EXPECT_EQ(result.code, 1);
        EXPECT_NE(result.output.find(c.message + "\n"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("zapisany poprawnie"), std::string::npos) << result.output;
        // After each refusal the file must be byte for byte what it was before.
        EXPECT_EQ(ReadWholeFile(path), before);
    }
    // Twenty characters of Windows-1250 are stored and come back whole.
    const CommandResult stored =
        RunServerCommand(home.Path(), {"--set-password", "smtp"}, "Zażółć gęślą jaźń 12\n");
    EXPECT_EQ(stored.code, 0) << stored.output;
    ::setenv("ZAVUZADA_HOME", home.Path().c_str(), 1);
    TConfig config{TConfig::NoLoad{}};
    config.LoadConfig("config.ini");
    ::unsetenv("ZAVUZADA_HOME");
    EXPECT_EQ(config.Values().smtppass, "Zażółć gęślą jaźń 12");
}

// SIGHUP, the service manager's reload, reads config.ini again; the server
// goes on with the new values instead of ending.
TEST_F(ServerTest, SighupReadsConfigIniAgainAndGoesOn) {
    TempFolder home("zz-reload");
    fs::create_directories(home.Path() + "plugins");
    std::ofstream(home.Path() + "plugins/job.php") << kJobScript;
    WriteConfig(home.Path(), ValuesFor(*db_, smtp_->Port()));
    AddModule("job.php");
    ServerProcess server(home.Path(), "reload");
    ASSERT_TRUE(WaitUntil(
        [&] { return server.Output().find("Oczekiwanie na zadania") != std::string::npos; }, 60s))
        << server.Output();

    // A second SMTP peer; config.ini is rewritten to point at it before SIGHUP.
    SmtpPeer other;
    WriteConfig(home.Path(), ValuesFor(*db_, other.Port()));
    server.Signal(SIGHUP);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return server.Output().find("Ponowne wczytywanie pliku konfiguracyjnego (SIGHUP)") !=
                   std::string::npos;
        },
        30s))
        << server.Output();
    QueueJobs(1);
    EXPECT_TRUE(WaitUntil([&] { return Waiting() == 0; }, 60s)) << server.Output();
    EXPECT_EQ(other.Messages().size(), 1u) << "the mail went to the server config.ini names now";
    // The fixture's peer got nothing, so the reloaded settings fully replaced the old ones.
    EXPECT_EQ(NewMails(), 0u);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(60s), std::optional<int>(0)) << server.Output();
}

}  // namespace
}  // namespace zz::test
