// Set-up steps of the demo that must go through the program's own code:
//
//   zavuzada-demo-setup config
//       writes config.ini into the program folder ($ZAVUZADA_HOME) with
//       TConfig::SaveConfig, so that the passwords are scrambled exactly as
//       the program reads them. Values come from the environment:
//       ZZ_DEMO_DATABASEIP, ZZ_DEMO_DATABASELOC, ZZ_DEMO_LOGIN, ZZ_DEMO_PASSWORD,
//       ZZ_DEMO_SMTPSRV, ZZ_DEMO_SMTPPORT, ZZ_DEMO_SMTPFROM, ZZ_DEMO_SMTPLOGIN,
//       ZZ_DEMO_SMTPPASS (passwords never travel on the command line).
//
//   zavuzada-demo-setup schema
//       loads that config.ini and runs InstallPatches, the installation the
//       main window runs at its first activation; its boxes are printed.
//
// Exit code 0 on success, 1 on failure, 2 on wrong usage.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "base/EventLog.h"
#include "base/MainWindowLink.h"
#include "base/MessageBoxes.h"
#include "config/Config.h"
#include "db/schema/ResPatches.h"

namespace {

std::string Env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// Boxes of the schema installation, answered without a person: printed,
// questions answered Yes.
class PrintedBoxes : public zz::IMessageBoxes {
public:
    bool Show(zz::BoxKind kind, const std::string& text, const std::string& caption) override {
        if (kind == zz::BoxKind::Error) {
            ++errors;
        }
        std::printf("[%s] %s\n", caption.c_str(), text.c_str());
        std::fflush(stdout);
        return true;
    }
    int errors = 0;
};

// Log lines of the configuration code go to standard output.
class PrintedLog : public zz::IMainWindowLink {
public:
    void StatusText(const std::string&) override {}
    void ErrorIndication() override { failed = true; }
    void LogRowAdded() override {}
    void JobsChanged() override {}
    int LogViewWidth() const override { return 100000; }

    void Print() {
        for (const zz::LogRow& row : zz::EventLog::Instance().Rows()) {
            std::printf("%c %s\n", row.kind, row.text.c_str());
        }
        zz::EventLog::Instance().Clear();
    }
    bool failed = false;
};

int WriteConfig(PrintedLog& log) {
    zz::ConfigValues values;
    values.databaseip = Env("ZZ_DEMO_DATABASEIP", "127.0.0.1");
    values.databaseloc = Env("ZZ_DEMO_DATABASELOC");
    values.login = Env("ZZ_DEMO_LOGIN", "SYSDBA");
    values.pass = Env("ZZ_DEMO_PASSWORD");
    values.BalloonTip = true;
    values.smtpsrv = Env("ZZ_DEMO_SMTPSRV", "127.0.0.1");
    values.smtpport = std::atoi(Env("ZZ_DEMO_SMTPPORT", "0").c_str());
    values.smtpfrom = Env("ZZ_DEMO_SMTPFROM");
    values.smtplogin = Env("ZZ_DEMO_SMTPLOGIN");
    values.smtppass = Env("ZZ_DEMO_SMTPPASS");
    if (values.databaseloc.empty()) {
        std::fprintf(stderr, "ZZ_DEMO_DATABASELOC is not set\n");
        return 2;
    }
    zz::TConfig config{zz::TConfig::NoLoad{}};
    config.SetValues(values);
    config.SaveConfig("config.ini");
    log.Print();
    return log.failed ? 1 : 0;
}

int InstallSchema(PrintedLog& log) {
    PrintedBoxes boxes;
    zz::SetMessageBoxes(&boxes);
    zz::AppConfig().LoadConfig("config.ini");
    const zz::ConfigValues values = zz::AppConfig().Values();
    const bool done =
        zz::InstallPatches(values.databaseip, values.databaseloc, values.login, values.pass);
    zz::SetMessageBoxes(nullptr);
    log.Print();
    return done && boxes.errors == 0 && !log.failed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc == 2 ? argv[1] : "";
    if (command != "config" && command != "schema") {
        std::fprintf(stderr, "usage: %s config|schema  (program folder: $ZAVUZADA_HOME)\n",
                     argv[0]);
        return 2;
    }
    if (Env("ZAVUZADA_HOME").empty()) {
        std::fprintf(stderr, "ZAVUZADA_HOME must name the demo folder\n");
        return 2;
    }
    PrintedLog log;
    zz::EventLog::Instance().Attach(&log);
    int rc = 1;
    try {
        rc = command == "config" ? WriteConfig(log) : InstallSchema(log);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    zz::EventLog::Instance().Detach();
    zz::ReleaseAppConfig();
    return rc;
}
