// Headless ZavuzaDa: process start, single instance, configuration and
// finalisation. Runs until SIGINT or SIGTERM.
#include <csignal>

#include "app/core/AppTitle.h"
#include "app/core/EventLog.h"
#include "app/core/SingleInstance.h"
#include "app/main/ConsoleLink.h"
#include "config/Config.h"
#include "jobs/files/WorkDirs.h"

namespace {

void Finalise() {
    zz::ReleaseAppConfig();
    zz::EventLog::Instance().Detach();
    zz::ClearAppTitle();
}

int WaitForStopSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    int signal = 0;
    sigwait(&set, &signal);
    return signal;
}

}  // namespace

int main(int argc, char** argv) {
    // Stop signals are taken by sigwait; every later thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Log lock first, then the configuration; no link yet, so the lines of
    // this first load are dropped.
    zz::EventLog::Instance();
    zz::AppConfig();

    if (!zz::SkipsSingleInstanceCheck(argc, argv) && !zz::CheckSingleInstance()) {
        Finalise();
        return 0;
    }

    {
        zz::ConsoleLink console;
        zz::EventLog::Instance().Attach(&console);
        zz::SetAppTitle("Serwer ZavuzaDa - Vantor Export wer. " ZAVUZADA_VERSION);
        zz::AppConfig().LoadConfig("config.ini");

        WaitForStopSignal();

        zz::RemoveTmp();
        zz::EventLog::Instance().Detach();
        console.Flush();
    }
    Finalise();
    return 0;
}
