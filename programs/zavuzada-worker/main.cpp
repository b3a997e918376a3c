// Headless export server: the worker without a window. Log rows go to
// standard output; SIGINT or SIGTERM stops it after the running cycle.
// "--wake" only wakes a running worker (the server's or this program's) and ends.
#include <csignal>
#include <cstdio>
#include <string>

#include "base/ConsoleLink.h"
#include "base/EventLog.h"
#include "base/WorkDirs.h"
#include "config/Config.h"
#include "engine/ExportWorker.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--wake") {
        zz::TExportWorker::WakeUp();
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    zz::ConsoleLink link;
    zz::EventLog::Instance().Attach(&link);
    zz::AppConfig().LoadConfig("config.ini");

    {
        zz::TExportWorker worker;
        worker.Start();
        while (!g_stop && !worker.WaitFor(std::chrono::milliseconds(200))) {
        }
        worker.RequestStop();
        zz::TExportWorker::WakeUp();
        worker.WaitFor(std::chrono::hours(24));
    }
    zz::RemoveTmp();
    link.Flush();
    zz::EventLog::Instance().Detach();
    return 0;
}
