/*
 * Command-line administration for the server. It installs schema patches, sets the database or
 * SMTP password in config.ini and reads it back to confirm, and prints OK/BŁĄD lines for
 * configuration, the database connection, schema patches and each module's mail or FTP server. It
 * also generates one job into a directory as a trial. Where saving or installing can raise message
 * boxes, a local LogBoxes receives them and is unset before it goes out of scope. The commands
 * return 0 on success, 1 on failure, and 2 for a malformed job number.
 */
#include "programs/zavuzada-server/Admin.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <istream>
#include <vector>

#include "base/Encoding.h"
#include "base/EventLog.h"
#include "base/MessageBoxes.h"
#include "base/WorkDirs.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "db/TcpProbe.h"
#include "db/schema/EmbeddedResources.h"
#include "db/schema/ResPatches.h"
#include "delivery/CurlTls.h"
#include "engine/ExportJob.h"
#include "programs/zavuzada-server/LogBoxes.h"

namespace zz {

namespace {

using namespace std::chrono_literals;

constexpr auto kProbeTimeout = 2000ms;

// Echo off while a password is typed at a terminal.
class HiddenInput {
public:
    // Echo is turned off only when stdin is a terminal whose attributes could be read. active_
    // records whether the change took effect, so the destructor restores only what it changed.
    // TCSAFLUSH discards input typed before the change.
    HiddenInput() {
        if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~HiddenInput() {
        if (active_) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
            // The Enter that ended the password was not echoed, so a newline is printed to finish
            // the prompt line.
            std::fputc('\n', stderr);
        }
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

// Prints one check's line; false when it failed.
bool Report(bool ok, const std::string& what, const std::string& detail) {
    // "OK  " has as many characters as "BŁĄD", so the check names line up in one column.
    std::printf("%s %s: %s\n", ok ? "OK  " : "BŁĄD", what.c_str(), detail.c_str());
    std::fflush(stdout);
    return ok;
}

// A port of 0 or below uses defaultPort; for example, host "mail", port 0 and default 465 probe
// mail:465. A blank or whitespace-only host fails without a probe.
bool CheckServer(const std::string& what, const std::string& host, int port, int defaultPort) {
    const int effective = port > 0 ? port : defaultPort;
    const std::string address = host + ":" + std::to_string(effective);
    if (Trim(host).empty()) {
        return Report(false, what, "brak adresu serwera");
    }
    const bool reachable = ProbeTcp(Trim(host), effective, kProbeTimeout);
    return Report(reachable, what, reachable ? address : "serwer " + address + " nie odpowiada");
}

// One row of vex_mod, with the fields CheckCommand needs to pick and probe a module's server.
struct ModuleServers {
    std::int64_t modid = 0;
    std::int64_t kon = 0;
    std::string dokmask;
    std::string sendform;
    bool ownSmtp = false;
    std::string smtpHost;
    int smtpPort = 0;
    std::string ftpHost;
    int ftpPort = 0;
    TlsLevel smtpTls = kSmtpTlsDefault;  // a port of 0 means the level's default port
    TlsLevel ftpTls = kFtpTlsDefault;
};

// Modules come in modid order. smtp_dedicated counts as set only when it is exactly "T", and TLS
// columns are parsed with StoredTlsLevel.
std::vector<ModuleServers> ReadModules(TDbAdapter& adapter) {
    TQuery& q = adapter.Query;
    q.SetSql(
        "select modid, kon, dokmask, sendform, smtp_dedicated, smtp_host, smtp_port, ftp_host, "
        "ftp_port, smtp_tls, ftp_tls from vex_mod order by modid");
    q.Open();
    std::vector<ModuleServers> modules;
    for (; !q.Eof(); q.Next()) {
        modules.push_back(
            {q.AsInteger("modid"), q.AsInteger("kon"), Trim(q.AsString("dokmask")),
             Trim(q.AsString("sendform")), q.AsString("smtp_dedicated") == "T",
             Trim(q.AsString("smtp_host")), static_cast<int>(q.AsInteger("smtp_port")),
             Trim(q.AsString("ftp_host")), static_cast<int>(q.AsInteger("ftp_port")),
             StoredTlsLevel(q.AsString("smtp_tls")), StoredTlsLevel(q.AsString("ftp_tls"))});
    }
    q.Close();
    return modules;
}

}  // namespace

int InstallSchemaCommand() {
    LogBoxes boxes;
    SetMessageBoxes(&boxes);
    const ConfigValues config = AppConfig().Values();
    const bool listed =
        InstallPatches(config.databaseip, config.databaseloc, config.login, config.pass);
    // boxes is local, so it is unset before return to keep no pointer to it afterwards.
    SetMessageBoxes(nullptr);
    // Success needs both a true result from InstallPatches and no error reported through the
    // boxes.
    return listed && boxes.Errors() == 0 ? 0 : 1;
}

// Only "db" and "smtp" are accepted. The prompt is shown only at a terminal, so piped input
// produces just the result message.
int SetPasswordCommand(const std::string& which, std::istream& input) {
    if (which != "db" && which != "smtp") {
        std::fprintf(stderr, "--set-password: podaj db albo smtp\n");
        return 1;
    }
    if (::isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "Hasło: ");
    }
    std::string password;
    {
        // Echo is restored when this block ends, before any later message is printed.
        HiddenInput hidden;
        if (!std::getline(input, password)) {
            std::fprintf(stderr, "Nie podano hasła na standardowym wejściu\n");
            return 1;
        }
    }
    // A line ending in CR LF keeps the CR after getline; for example, "abc\r" becomes "abc".
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    // Refused before anything is written: what the file cannot give back
    // whole would lock the program out later.
    if (const auto problem = PasswordStoreProblem(password)) {
        std::fprintf(stderr, "Nie zapisano hasła: %s\n", problem->c_str());
        return 1;
    }
    const std::string path = GetAppDir() + "config.ini";
    // Written by an older version or by hand with wider rights: no one but
    // the owner (and a service's group, reading) from now on. Done first, so
    // that the new file takes these rights when it replaces the old one.
    struct stat info {};
    // The mask keeps the owner's read/write and group read only; for example, 0664 becomes 0640
    // and 0600 stays 0600. A missing file skips this step and is created by the save.
    if (::stat(path.c_str(), &info) == 0 && ::chmod(path.c_str(), info.st_mode & 0640) != 0) {
        std::fprintf(stderr, "Nie zapisano %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    ConfigValues values = AppConfig().Values();
    (which == "db" ? values.pass : values.smtppass) = password;
    AppConfig().SetValues(values);
    LogBoxes boxes;
    SetMessageBoxes(&boxes);
    const bool saved = AppConfig().SaveConfig("config.ini");
    SetMessageBoxes(nullptr);
    if (!saved) {
        std::fprintf(stderr, "Nie zapisano %s (przyczyna w dzienniku powyżej)\n", path.c_str());
        return 1;
    }
    // The saved file must give the password back.
    TConfig check{TConfig::NoLoad{}};
    check.LoadConfig("config.ini");
    const ConfigValues stored = check.Values();
    // Stored passwords come back padded; the program trims them before use.
    if (Trim(which == "db" ? stored.pass : stored.smtppass) != password) {
        std::fprintf(stderr, "Hasło zapisane w %s nie zgadza się z podanym\n", path.c_str());
        return 1;
    }
    return 0;
}

// ok collects every failed check, and the checks continue after one fails; only a failed database
// connection stops the run early.
int CheckCommand() {
    bool ok = true;
    const std::string path = GetAppDir() + "config.ini";
    struct stat info {};
    ok &= Report(::stat(path.c_str(), &info) == 0, "konfiguracja", path);
    const ConfigValues config = AppConfig().Values();
    // Database address and location must be non-empty and not "ERR".
    ok &= Report(!config.databaseip.empty() && config.databaseip != "ERR" &&
                     !config.databaseloc.empty() && config.databaseloc != "ERR",
                 "ustawienia bazy danych", config.databaseip + ":" + config.databaseloc);

    TDbAdapter adapter{ConfiguredDatabase()};
    adapter.Silent = true;
    // The line tells what the attempt gave, so it is made after it.
    const bool connected = adapter.Connect();
    if (!Report(connected, "połączenie z bazą danych",
                connected ? "połączono" : "brak połączenia (przyczyna w dzienniku powyżej)")) {
        return 1;
    }
    try {
        TQuery& q = adapter.Query;
        q.SetSql("select count(*) as c from patches where modul=\"ZAVUZADA\"");
        q.Open();
        const auto installed = q.AsInteger("c");
        q.Close();
        const auto embedded = static_cast<std::int64_t>(EmbeddedResources().size());
        // Passes when at least as many ZAVUZADA patches are recorded as are embedded; for example,
        // 40 of 38 passes and 37 of 38 fails.
        ok &= Report(installed >= embedded, "schemat",
                     std::to_string(installed) + " z " + std::to_string(embedded) + " patchy");

        const std::vector<ModuleServers> modules = ReadModules(adapter);
        // The module count is informational and never changes ok.
        Report(true, "moduły", std::to_string(modules.size()));
        for (const ModuleServers& m : modules) {
            const std::string name = "moduł " + std::to_string(m.modid) + " (kontrahent " +
                                     std::to_string(m.kon) + ", " + m.dokmask + ")";
            // "sfFtp" modules are probed on their FTP server. Otherwise the module's own SMTP
            // server is probed when smtp_dedicated is set, or else the global account from
            // config.ini, each with its TLS level's default port when the port is 0.
            if (m.sendform == "sfFtp") {
                ok &= CheckServer(name + " FTP", m.ftpHost, m.ftpPort,
                                  TlsDefaultPort(TlsProtocol::Ftp, m.ftpTls));
            } else if (m.ownSmtp) {
                ok &= CheckServer(name + " SMTP", m.smtpHost, m.smtpPort,
                                  TlsDefaultPort(TlsProtocol::Smtp, m.smtpTls));
            } else {
                ok &= CheckServer(name + " SMTP (konto globalne)", config.smtpsrv, config.smtpport,
                                  TlsDefaultPort(TlsProtocol::Smtp, config.smtptls));
            }
        }
    } catch (const std::exception& e) {
        // An exception during any query is reported as one failed line, and the command returns 1.
        ok &= Report(false, "baza danych", e.what());
    }
    return ok ? 0 : 1;
}

int GenerateCommand(const std::string& jobId, const std::string& dir) {
    int id = 0;
    // from_chars must consume the whole text and give a positive number; for example, "12a" fails
    // the end check, "0" fails the sign check, and " 12" fails because leading blanks are not
    // skipped.
    const auto [end, error] = std::from_chars(jobId.data(), jobId.data() + jobId.size(), id);
    if (error != std::errc() || end != jobId.data() + jobId.size() || id <= 0) {
        std::fprintf(stderr, "--generate: niepoprawny numer zadania [%s]\n", jobId.c_str());
        return 2;
    }
    try {
        TExportJob job(id);
        job.GenerateInto(dir);
        // Each file the job left in its directory is printed with its size.
        for (const std::string& name : ListFiles(job.Dir(), "*")) {
            struct stat info {};
            ::stat((job.Dir() + name).c_str(), &info);
            std::printf("Plik: %s%s (%lld B)\n", job.Dir().c_str(), name.c_str(),
                        static_cast<long long>(info.st_size));
        }
    } catch (const std::exception& e) {
        LogError("Generowanie próbne", e.what());
        return 1;
    }
    return 0;
}

}  // namespace zz
