#include "programs/zavuzada-server/Service.h"

#include <chrono>
#include <string>

#include "base/AppTitle.h"
#include "base/Error.h"
#include "base/EventLog.h"
#include "base/MessageBoxes.h"
#include "base/SingleInstance.h"
#include "base/StopSignals.h"
#include "base/WorkDirs.h"
#include "config/Config.h"
#include "config/SettingsFault.h"
#include "db/AttachmentPool.h"
#include "engine/ExportWorker.h"
#include "programs/zavuzada-server/HttpSurface.h"
#include "programs/zavuzada-server/LogBoxes.h"
#include "programs/zavuzada-server/ServiceLink.h"

namespace zz {

namespace {

using namespace std::chrono_literals;

const char* SignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "?";
}

}  // namespace

int RunService(ServiceLink& link, bool skipLock) {
    // Before anything is loaded: one row that says what is wrong, instead of
    // a server that runs and fails every few seconds for ever.
    if (const auto fault = SettingsFault("config.ini")) {
        LogError("zavuzada-server", *fault);
        return kSettingsFaultExit;
    }
    LogBoxes boxes;
    SetMessageBoxes(&boxes);
    struct Restore {
        ~Restore() { SetMessageBoxes(nullptr); }
    } restore;
    if (!skipLock && !CheckSingleInstance()) {
        return 1;
    }
    AddLog("Uruchomiono " + ProgramCaption() + " (bez okna)", 'L');
    AppConfig().LoadConfig("config.ini");
    // The worker installs or completes the schema before its first jobs on
    // the database, also when the database answers only later.

    int stopSignal = 0;
    {
        TExportWorker worker;
        worker.OnHeartbeat = [&link] { link.Alive(); };
        // Destroyed before the worker: its handlers read what the worker holds.
        std::unique_ptr<HttpListener> http;
        try {
            http = StartHttpSurface(worker);
        } catch (const Error& e) {
            LogError("zavuzada-server", e.what());
            return kSettingsFaultExit;
        }
        // Started even when the database does not answer yet: the state says so.
        link.Ready();
        worker.Start();
        while (!worker.Finished()) {
            const int signal = WaitForStopOrReloadSignal(500ms);
            if (signal == kReloadSignal) {
                // Every connection, mail and run reads the values afresh, so
                // the next of each uses what config.ini says now.
                link.Reloading();
                AddLog("Ponowne wczytywanie pliku konfiguracyjnego (SIGHUP)", 'L');
                if (const auto fault = SettingsFault("config.ini")) {
                    // Settings that cannot work are not taken: the server
                    // goes on with those it has.
                    LogError("zavuzada-server", *fault + "; obowiązują dotychczasowe ustawienia");
                } else {
                    AppConfig().LoadConfig("config.ini");
                }
                link.Reloaded();
            } else if (signal != 0) {
                stopSignal = signal;
                break;
            }
        }
        link.Stopping();
        if (stopSignal != 0) {
            AddLog(std::string("Zatrzymywanie serwera (") + SignalName(stopSignal) +
                       "): kończę zadania w toku",
                   'L');
        }
        // A second signal changes nothing: the job in hand still ends first.
        worker.RequestStop();
        worker.WaitFor(std::chrono::hours(24 * 365));
    }
    RemoveTmp();
    attachment_pool::Discard("");  // the kept attachments end with the server
    LogOk("Serwer zatrzymany");
    return 0;
}

}  // namespace zz
