#include "programs/zavuzada-server/Service.h"

#include <systemd/sd-daemon.h>

#include <chrono>
#include <string>

#include "base/AppTitle.h"
#include "base/EventLog.h"
#include "base/MessageBoxes.h"
#include "base/SingleInstance.h"
#include "base/StopSignals.h"
#include "base/WorkDirs.h"
#include "config/Config.h"
#include "db/AttachmentPool.h"
#include "engine/ExportWorker.h"
#include "programs/zavuzada-server/LogBoxes.h"

namespace zz {

namespace {

using namespace std::chrono_literals;

const char* SignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "?";
}

}  // namespace

int RunService(bool skipLock) {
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
        worker.OnHeartbeat = [] { sd_notify(0, "WATCHDOG=1"); };
        worker.Start();
        sd_notify(0, "READY=1");
        while (!worker.Finished()) {
            const int signal = WaitForStopOrReloadSignal(500ms);
            if (signal == kReloadSignal) {
                // Every connection, mail and run reads the values afresh, so
                // the next of each uses what config.ini says now.
                sd_notify(0, "RELOADING=1");
                AddLog("Ponowne wczytywanie pliku konfiguracyjnego (SIGHUP)", 'L');
                AppConfig().LoadConfig("config.ini");
                sd_notify(0, "READY=1");
            } else if (signal != 0) {
                stopSignal = signal;
                break;
            }
        }
        sd_notify(0, "STOPPING=1");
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
