// What the server tells a service manager: settings that cannot work end it
// at start with one error row and exit status 78 (which the unit does not
// restart), and a server that runs says what it does (STATUS=), a database
// that does not answer included, through a notification socket of the
// test's own in the place of systemd's.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "config/Config.h"
#include "tests/programs/NotifySocket.h"
#include "tests/programs/ServerFixture.h"
#include "tests/programs/ServerProcess.h"
#include "tests/support/common/WaitUntil.h"
#include "tests/support/net/TcpProxy.h"
#include "tests/support/peers/PeerProcess.h"

namespace zz::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The texts of the error rows ("<3>" lines) without their time stamps.
std::vector<std::string> ErrorRows(const std::string& output) {
    // Keeps only lines starting with "<3>" and removes everything up to the first ": ". For
    // example, "<3>12:00:01: zavuzada-server X" becomes "zavuzada-server X". A line without ": "
    // is kept whole.
    std::vector<std::string> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("<3>", 0) == 0) {
            const auto stamp = line.find(": ");
            rows.push_back(stamp == std::string::npos ? line : line.substr(stamp + 2));
        }
    }
    return rows;
}

class ServiceStateTest : public ServerFixture {
public:
    // The static proxy is released before the fixture tears down its database; otherwise it would
    // live until the program exits.
    static void TearDownTestSuite() {
        proxy_.reset();
        ServerFixture::TearDownTestSuite();
    }

protected:
    static inline std::unique_ptr<TcpProxy> proxy_;
};

TEST_F(ServiceStateTest, SettingsThatCannotWorkEndTheServerWithOneErrorRow) {
    const ConfigValues good = ValuesFor(*db_, smtp_->Port());
    const struct {
        const char* what;
        std::function<void(const std::string& home)> write;
        // Each case has its own TempFolder, so the folder path is known only at run time and is
        // filled in for "@".
        std::string fault;  // "@" stands for the program folder
    } cases[] = {
        {"no config.ini", [](const std::string&) {}, "Brak pliku ustawień @config.ini"},
        {"nothing filled in",
         [](const std::string& home) { std::ofstream(home + "config.ini") << "[config]\r\n"; },
         "Błędne ustawienia w @config.ini: brak databaseip, databaseloc, login, pass"},
        {"blanks, placeholders and no password",
         [](const std::string& home) {
             // "ERR" and a blank login count as missing, while databaseloc is filled. The expected
             // row therefore lists databaseip, login and pass, but not databaseloc.
             std::ofstream(home + "config.ini")
                 << "[config]\r\ndatabaseip=ERR\r\ndatabaseloc=/x.fdb\r\nlogin= \r\n";
         },
         "Błędne ustawienia w @config.ini: brak databaseip, login, pass"},
        {"an unknown TLS level and authorities that cannot be read",
         [&good](const std::string& home) {
             ConfigValues values = good;
             values.cafile = "brak.pem";
             WriteConfig(home, values);
             std::string text = ReadWholeFile(home + "config.ini");
             // WriteConfig writes the valid level "may"; 11 is the length of "smtptls=may", which
             // is replaced by an unknown level.
             text.replace(text.find("smtptls=may"), 11, "smtptls=ssl");
             std::ofstream(home + "config.ini") << text;
         },
         "Błędne ustawienia w @config.ini: nieznany poziom szyfrowania smtptls=[ssl]; nie można "
         "odczytać pliku zaufanych certyfikatów (cafile) @brak.pem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder home("zz-settings");
        c.write(home.Path());
        NotifySocket notify(home.Path() + "notify");
        // The double braces give ServerOptions an environment of one entry: the notification
        // socket's variable.
        ServerProcess server(home.Path(), "settings", {}, "", {{notify.Environment()}});
        const std::optional<int> code = server.Wait(30s);
        ASSERT_TRUE(code.has_value()) << server.Output();
        // Exit status 78 is the one the service unit does not restart.
        EXPECT_EQ(*code, 78) << server.Output();
        std::string fault = c.fault;
        for (auto at = fault.find('@'); at != std::string::npos; at = fault.find('@')) {
            fault.replace(at, 1, home.Path());
        }
        // Comparing with a one-element vector requires exactly one error row, not merely one that
        // matches.
        EXPECT_EQ(ErrorRows(server.Output()), std::vector<std::string>{"zavuzada-server " + fault})
            << server.Output();
        // A server that ends at start must never have reported itself ready.
        EXPECT_FALSE(notify.Told("READY=1"));
    }
}

TEST_F(ServiceStateTest, EveryStateOfTheServerIsToldToTheServiceManager) {
    // In Drop mode the proxy does not let the server reach the database, so the first server
    // starts without it.
    proxy_ = TcpProxy::ForFirebird();
    PointAt(proxy_->Host());
    proxy_->SetMode(TcpProxy::Mode::Drop);
    // The server names the database as host of the proxy, then the file path.
    const std::string database = proxy_->Host() + ":" + db_->Path();
    const std::string marker = WriteSlowScript();
    AddModule("slow.php");

    // Started, but the database does not answer yet.
    NotifySocket notify(Home() + "notify-first");
    ServerProcess first(Home(), "first", {}, "", {{notify.Environment()}});
    ASSERT_TRUE(WaitUntil([&] { return notify.Told("READY=1"); }, 30s)) << first.Output();
    // The first state the server reports must be the connection attempt, sent before READY=1 even
    // without a database.
    const std::vector<std::string> states = notify.States();
    ASSERT_FALSE(states.empty()) << first.Output();
    EXPECT_EQ(states.front(), "Łączenie z bazą danych " + database);
    ASSERT_TRUE(WaitUntil(
        [&] { return notify.Told("STATUS=Brak połączenia z bazą danych " + database); }, 30s))
        << first.Output();

    // The database answers: active, waiting for jobs, then a job in hand.
    proxy_->SetMode(TcpProxy::Mode::Forward);
    ASSERT_TRUE(WaitUntil([&] { return notify.Told("STATUS=Oczekiwanie na zadania"); }, 30s))
        << first.Output();
    QueueJobs(1);
    const std::string job = db_->Scalar("select max(jobid) from vex_job");
    ASSERT_TRUE(WaitUntil([&] { return notify.Told("STATUS=Wykonuję zadanie nr " + job); }, 30s))
        << first.Output();

    // A second server on the database stands by.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // The second server reports standby with the host name of the active one; both run on this
    // machine.
    NotifySocket standby(Home() + "notify-second");
    ServerProcess second(Home(), "second", {}, "", {{standby.Environment()}});
    ASSERT_TRUE(WaitUntil(
        [&] {
            return standby.Told(std::string("STATUS=Tryb rezerwowy: zadania wykonuje ") + host);
        },
        30s))
        << second.Output();

    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(60s), std::optional<int>(0)) << first.Output();
    EXPECT_TRUE(notify.Told("STOPPING=1"));
    // The last state reported before the exit is the shutdown state.
    EXPECT_EQ(notify.State(), "Zatrzymywanie serwera: kończę zadania w toku");
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(60s), std::optional<int>(0)) << second.Output();
}

// A reload (SIGHUP) takes settings that work and refuses others with one
// error row: the server goes on with the settings it has.
TEST_F(ServiceStateTest, AReloadKeepsTheSettingsWhenTheNewOnesCannotWork) {
    // Unlike the test above, this one runs in the fixture's program folder with its own
    // config.ini.
    WriteConfig(Home(), ValuesFor(*db_, smtp_->Port()));
    AddModule("job.php");
    ServerProcess server(Home(), "reload");
    ASSERT_TRUE(WaitUntil(
        [&] { return server.Output().find("[Stan] Oczekiwanie na zadania") != std::string::npos; },
        30s))
        << server.Output();
    // An empty [config] section is the "nothing filled in" case from the test above, now given at
    // a reload.
    std::ofstream(Home() + "config.ini") << "[config]\r\n";
    server.Signal(SIGHUP);
    const std::string refused = "zavuzada-server Błędne ustawienia w " + Home() +
                                "config.ini: brak databaseip, databaseloc, login, pass; "
                                "obowiązują dotychczasowe ustawienia";
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto rows = ErrorRows(server.Output());
            return std::find(rows.begin(), rows.end(), refused) != rows.end();
        },
        30s))
        << server.Output();
    // A job queued after the refusal is still delivered, so the old settings remain in effect.
    QueueJobs(1);
    EXPECT_TRUE(
        WaitUntil([&] { return db_->Scalar("select max(status) from vex_job") == "ejsSent"; }, 30s))
        << server.Output();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(60s), std::optional<int>(0)) << server.Output();
}

}  // namespace
}  // namespace zz::test
