// zavuzada-server --check: what delivery will need, each as far as it goes
// before anything is sent.
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "base/Encoding.h"
#include "base/WorkDirs.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "config/SettingsFault.h"
#include "db/DbAdapter.h"
#include "db/schema/EmbeddedResources.h"
#include "delivery/CurlTls.h"
#include "delivery/ModuleTls.h"
#include "delivery/RecordText.h"
#include "delivery/TExportSenderFtp.h"
#include "delivery/TExportSenderMail.h"
#include "documents/JobInfo.h"
#include "programs/zavuzada-server/Admin.h"

namespace zz {

namespace {

// Prints one check's line; false when it failed.
bool Report(bool ok, const std::string& what, const std::string& detail) {
    std::printf("%s %s: %s\n", ok ? "OK  " : "BŁĄD", what.c_str(), detail.c_str());
    // Flushed at once so each line appears before the next check, which may wait a long time on a
    // slow server.
    std::fflush(stdout);
    return ok;
}

// A login check's line: the server's address, or the failure as delivery
// would report it.
template <typename Login>
bool ReportLogin(const std::string& what, const std::string& address, Login login) {
    // Any std::exception from the login becomes the failing line, with the address moved into the
    // name and the exception text as the detail; on success the address is the detail.
    try {
        login();
    } catch (const std::exception& e) {
        return Report(false, what + " " + address, e.what());
    }
    return Report(true, what, address + " (zalogowano)");
}

// A port of zero or less means the default port of the protocol at that TLS level; the host is
// trimmed, so " host " with port 587 gives "host:587".
std::string Address(const std::string& host, int port, TlsProtocol protocol, TlsLevel level) {
    return Trim(host) + ":" + std::to_string(port > 0 ? port : TlsDefaultPort(protocol, level));
}

// One routing module with the fields its deliveries take from its row, as a
// job's load fills them.
struct CheckedModule {
    std::int64_t modid = 0;
    std::int64_t kon = 0;
    std::string dokmask;
    std::string sendform;
    ModuleTls tls;
    // Zeroed again in ReadModules before FillJobInfoModule fills it, so every field it does not
    // set reads as zero.
    TGenerateInfo info{};
};

// One query over the modules ordered by modid, so the lines come out in module order; the left
// join keeps a module whose kon has no row in mat_odb.
std::vector<CheckedModule> ReadModules(TDbAdapter& adapter) {
    TQuery& q = adapter.Query;
    q.SetSql(
        "select mod.modid, mod.kon, mod.dokmask, mod.sendform, mod.smtp_tls, mod.ftp_tls,\r\n"
        "       mod.email_subject, mod.email_msg, odb.logo, odb.nazwa, mod.email,\r\n"
        "       mod.ftp_host, mod.ftp_port, mod.ftp_user, mod.ftp_pass,\r\n"
        "       mod.smtp_dedicated, mod.smtp_host, mod.smtp_port, mod.smtp_email, "
        "mod.smtp_user, mod.smtp_pass\r\n"
        "from vex_mod mod\r\n"
        "left join mat_odb odb on mod.kon=odb.id\r\n"
        "order by mod.modid");
    q.Open();
    std::vector<CheckedModule> modules;
    for (; !q.Eof(); q.Next()) {
        CheckedModule& m = modules.emplace_back();
        m.modid = q.AsInteger("modid");
        m.kon = q.AsInteger("kon");
        m.dokmask = Trim(q.AsString("dokmask"));
        m.sendform = Trim(q.AsString("sendform"));
        // The TLS levels of both servers come from the two trimmed text columns, whatever sendform
        // the module has.
        m.tls = ModuleTls::FromColumns(Trim(q.AsString("smtp_tls")), Trim(q.AsString("ftp_tls")));
        std::memset(&m.info, 0, sizeof m.info);
        FillJobInfoModule(m.info.JobInfo, q);
    }
    // Closed before returning, because CheckCommand opens nothing more on this query and then
    // disconnects.
    q.Close();
    return modules;
}

// The global SMTP account as a job without a server of its own uses it.
bool CheckGlobalAccount(const ConfigValues& config) {
    // The global account's own TLS level from config chooses its default port when smtpport is not
    // set.
    const std::string address =
        Address(config.smtpsrv, config.smtpport, TlsProtocol::Smtp, config.smtptls);
    return ReportLogin("konto SMTP globalne", address, [&] {
        // A zeroed info gives PrepareMessage nothing of any module, so only the global settings
        // are used for the login.
        TGenerateInfo info;
        std::memset(&info, 0, sizeof info);
        TExportSenderMail sender(config);
        sender.PrepareMessage(info);
        sender.CheckLogin();
    });
}

// sfFtp means an FTP login with the module's FTP TLS; any other sendform is mail, logged in on the
// module's own server when SmtpDedicated is set, otherwise reported with the global account's
// result.
bool CheckModule(const CheckedModule& m, const ConfigValues& config, bool globalOk) {
    const TJobInfo& job = m.info.JobInfo;
    const std::string name = "moduł " + std::to_string(m.modid) + " (kontrahent " +
                             std::to_string(m.kon) + ", " + m.dokmask + ")";
    if (m.sendform == "sfFtp") {
        return ReportLogin(
            name + " FTP",
            Address(RecordText(job.FtpHost), job.FtpPort, TlsProtocol::Ftp, m.tls.ftp),
            [&] { TExportSenderFtp(m.info, m.tls).CheckLogin(); });
    }
    if (job.SmtpDedicated) {
        return ReportLogin(
            name + " SMTP",
            Address(RecordText(job.SmtpHost), job.SmtpPort, TlsProtocol::Smtp, m.tls.smtp), [&] {
                TExportSenderMail sender(config);
                sender.PrepareMessage(m.info, m.tls);
                sender.CheckLogin();
            });
    }
    // Its mail goes through the global account, checked once above.
    return Report(globalOk, name + " SMTP", globalOk ? "konto globalne" : "konto globalne: błąd");
}

}  // namespace

// ok collects every check, so one failure gives exit 1 while the rest still run; only a failed
// connection or a database error returns at once, since the module checks need rows.
int CheckCommand() {
    bool ok = true;
    const auto fault = SettingsFault("config.ini");
    // A settings fault is reported but the checks go on with the values AppConfig holds.
    ok &= Report(!fault, "konfiguracja", fault ? *fault : GetConfigDir() + "config.ini");
    const ConfigValues config = AppConfig().Values();

    TDbAdapter adapter{ConfiguredDatabase()};
    adapter.Silent = true;
    // The line tells what the attempt gave, so it is made after it.
    const bool connected = adapter.Connect();
    if (!Report(connected, "połączenie z bazą danych",
                connected ? "połączono" : "brak połączenia (przyczyna w dzienniku powyżej)")) {
        return 1;
    }
    std::vector<CheckedModule> modules;
    try {
        TQuery& q = adapter.Query;
        // The schema counts as up to date when the recorded patches of module ZAVUZADA reach the
        // embedded count: 12 of 14 fails with "12 z 14 patchy", 14 or more passes.
        q.SetSql("select count(*) as c from patches where modul=\"ZAVUZADA\"");
        q.Open();
        const auto installed = q.AsInteger("c");
        q.Close();
        const auto embedded = static_cast<std::int64_t>(EmbeddedResources().size());
        ok &= Report(installed >= embedded, "schemat",
                     std::to_string(installed) + " z " + std::to_string(embedded) + " patchy");
        modules = ReadModules(adapter);
        // Always an OK line; zero modules is not a failure.
        Report(true, "moduły", std::to_string(modules.size()));
    } catch (const std::exception& e) {
        // The comma prints the failure line and then returns 1.
        return Report(false, "baza danych", e.what()), 1;
    }
    adapter.Disconnect();  // no transaction stays open while the servers answer

    // The global account is checked when a global server is set or any mail module without its own
    // server relies on it; with no global server and only FTP modules, nothing is logged in and
    // globalOk is true.
    bool usesGlobal = !Trim(config.smtpsrv).empty();
    for (const CheckedModule& m : modules) {
        usesGlobal |= m.sendform != "sfFtp" && !m.info.JobInfo.SmtpDedicated;
    }
    // Logged in once; each module that relies on it repeats this result instead of logging in
    // again.
    const bool globalOk = !usesGlobal || CheckGlobalAccount(config);
    ok &= globalOk;
    for (const CheckedModule& m : modules) {
        ok &= CheckModule(m, config, globalOk);
    }
    return ok ? 0 : 1;
}

}  // namespace zz
