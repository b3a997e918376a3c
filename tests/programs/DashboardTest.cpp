// The dashboard of the running server in a real headless Chromium: login
// and its throttle, the failed view with its error text, a re-queue watched
// until the job is sent, a resend with its new record and kept copy, a
// selection deleted, an action without its CSRF token refused, markup from
// the database shown as text. And the rule that
// keeps the HTTP surface on this computer unless it is encrypted.
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "config/IniFile.h"
#include "tests/programs/ServerFixture.h"
#include "tests/programs/ServerProcess.h"
#include "tests/support/common/WaitUntil.h"
#include "tests/support/peers/PeerProcess.h"
#include "tests/support/peers/TempFolder.h"

namespace zz::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kPassword[] = "Hasło panelu 1";

// The port from the row "Nasłuch HTTP na 127.0.0.1:PORT"; 0 before it.
int ListeningPort(const std::string& output) {
    static const std::regex row("Nasłuch HTTP na 127\\.0\\.0\\.1:([0-9]+)");
    std::smatch match;
    return std::regex_search(output, match, row) ? std::stoi(match[1]) : 0;
}

void SetHttpKeys(const std::string& home, const std::map<std::string, std::string>& keys) {
    IniFile ini = IniFile::Load(home + "config.ini");
    for (const auto& [key, value] : keys) {
        ini.Write("config", key, value);
    }
    ini.Save(home + "config.ini");
}

// The start of a text, whole characters only, as a JSON string's contents.
std::string JsonPrefix(const std::string& text, std::size_t bytes) {
    std::size_t end = std::min(bytes, text.size());
    while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    std::string out;
    for (const char c : text.substr(0, end)) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c == '\n' || c == '\r' ? ' ' : c;
    }
    return out;
}

class DashboardTest : public ServerFixture {};

TEST_F(DashboardTest, AnOperatorWatchesAndActsInTheBrowser) {
    for (const char* user : {"anna", "kontrola"}) {
        const CommandResult set = RunServerCommand(Home(), {"--set-password", "web", user},
                                                   std::string(kPassword) + "\n");
        ASSERT_EQ(set.code, 0) << set.output;
    }
    const std::string stored =
        IniFile::Load(Home() + "config.ini").Read("config", "webuser.anna").value_or("");
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;

    // A job whose generator is missing fails with its load's error; fixed,
    // its re-queue delivers it.
    AddModule("brak.php");
    QueueJobs(1);
    const std::int64_t failed = db_->ScalarInt("select max(jobid) from vex_job");
    const std::string status = "select status from vex_job where jobid=" + std::to_string(failed);
    // Markup from the ERP's database and from a partner's server.
    db_->Exec("insert into vex_job(jobid, dokument, kon, data, status, errmsg) values(" +
              std::to_string(failed + 1) +
              ", '<script>', 1, current_timestamp, 'ejsError', "
              "'<img src=x onerror=alert(1)>')");
    db_->Exec("insert into vex_job(jobid, dokument, kon, data, status, errmsg) values(" +
              std::to_string(failed + 2) + ", 'WZ 9/2026', 1, current_timestamp, 'ejsError', 'x')");

    ServerProcess server(Home(), "dashboard");
    ASSERT_TRUE(WaitUntil([&] { return db_->Scalar(status) == "ejsError"; }, 60s))
        << server.Output();
    const std::string error =
        db_->Scalar("select errmsg from vex_job where jobid=" + std::to_string(failed));
    db_->Exec("update vex_mod set plugname='job.php'");
    ASSERT_TRUE(WaitUntil([&] { return ListeningPort(server.Output()) != 0; }, 30s))
        << server.Output();

    const std::string settingsPath = Home() + "browser.json";
    std::ofstream(settingsPath) << "{\"url\": \"http://127.0.0.1:" << ListeningPort(server.Output())
                                << "\", \"user\": \"anna\", \"password\": \"" << kPassword
                                << "\", \"throttled_user\": \"kontrola\", \"failed_job\": \""
                                << failed << "\", \"failed_error\": \"" << JsonPrefix(error, 40)
                                << "\", \"script_job\": \"" << failed + 1
                                << "\", \"other_failed_job\": \"" << failed + 2
                                << "\", \"shots\": \"" << ZZ_DOCS_DIR << "\"}";
    const std::string log = Home() + "browser.log";
    const int code = std::system(("/usr/bin/python3 " + std::string(ZZ_BROWSER_SCRIPT) + " " +
                                  settingsPath + " >" + log + " 2>&1")
                                     .c_str());
    EXPECT_EQ(code, 0) << ReadWholeFile(log) << server.Output();
    EXPECT_EQ(db_->Scalar(status), "ejsSent");
    EXPECT_EQ(db_->ScalarInt("select count(*) from vex_job where jobid>" + std::to_string(failed)),
              0);
    // Every action is in the log with its user.
    for (const std::string& row :
         {"Panel WWW, użytkownik anna: ponownie zakolejkowano zadanie JobID=[" +
              std::to_string(failed) + "]",
          "Panel WWW, użytkownik anna: usunięto zadanie JobID=[" + std::to_string(failed + 1) + "]",
          "Panel WWW, użytkownik anna: wysłano ponownie zachowaną kopię zadania JobID=[" +
              std::to_string(failed) + "]",
          std::string("Nieudane logowanie użytkownika kontrola z adresu 127.0.0.1")}) {
        EXPECT_NE(server.Output().find(row), std::string::npos) << row << "\n" << server.Output();
    }
}

// Passwords and session cookies must not cross the network readable.
TEST_F(DashboardTest, AnAddressBeyondThisComputerNeedsTlsOrAnExplicitInsecure) {
    const struct {
        const char* what;
        std::map<std::string, std::string> keys;
        std::string fault;  // "" : the server starts; "@" stands for the program folder
    } cases[] = {
        {"all addresses, no TLS",
         {{"httpaddr", "0.0.0.0:0"}},
         "Nasłuch HTTP na 0.0.0.0:0 jest dostępny spoza tego komputera: hasła i sesje panelu "
         "szłyby siecią jawnie. Ustaw TLS (httpcert, httpkey) albo świadomie httpinsecure=1, "
         "albo nasłuchuj na 127.0.0.1"},
        {"a certificate without its key",
         {{"httpaddr", "0.0.0.0:0"}, {"httpcert", "cert.pem"}},
         "Nasłuch HTTP: ustaw oba klucze httpcert i httpkey (certyfikat i klucz prywatny w "
         "plikach PEM) albo żaden"},
        {"files that are not there",
         {{"httpaddr", "0.0.0.0:0"}, {"httpcert", "cert.pem"}, {"httpkey", "key.pem"}},
         "Nie można odczytać pliku httpcert @cert.pem: No such file or directory"},
        {"insecure by choice", {{"httpaddr", "0.0.0.0:0"}, {"httpinsecure", "1"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder home("zz-exposure");
        WriteConfig(home.Path(), ValuesFor(*db_, smtp_->Port()));
        SetHttpKeys(home.Path(), c.keys);
        ServerProcess server(home.Path(), "exposure");
        if (c.fault.empty()) {
            EXPECT_TRUE(WaitUntil(
                [&] {
                    return server.Output().find("Nasłuch HTTP na 0.0.0.0:") != std::string::npos;
                },
                30s))
                << server.Output();
            continue;
        }
        const std::optional<int> code = server.Wait(30s);
        ASSERT_TRUE(code.has_value()) << server.Output();
        EXPECT_EQ(*code, 78) << server.Output();
        std::string fault = c.fault;
        if (const auto at = fault.find('@'); at != std::string::npos) {
            fault.replace(at, 1, home.Path());
        }
        EXPECT_NE(server.Output().find("zavuzada-server " + fault), std::string::npos)
            << server.Output();
    }
}

}  // namespace
}  // namespace zz::test
