// Headless export server: the worker without a window. Log rows go to
// standard output; SIGINT or SIGTERM stops it after the running cycle.
// "--wake" only wakes a running worker (the server's or this program's) and ends.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include "base/EventLog.h"
#include "base/WorkDirs.h"
#include "config/Config.h"
#include "engine/ExportWorker.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

class StdoutLink : public zz::IMainWindowLink {
public:
    void StatusText(const std::string& text) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (text != status_) {
            status_ = text;
            std::printf("status: %s\n", text.c_str());
            std::fflush(stdout);
        }
    }
    void ErrorIndication() override {}
    // Called under the log lock: the rows are printed by the main loop instead.
    void LogRowAdded() override {}
    void JobsChanged() override {}
    int LogViewWidth() const override { return 100000; }

    void PrintNewRows() {
        auto rows = zz::EventLog::Instance().Rows();
        if (rows.size() < printed_) {
            printed_ = 0;  // the store emptied itself
        }
        for (; printed_ < rows.size(); ++printed_) {
            std::printf("%c %s\n", rows[printed_].kind, rows[printed_].text.c_str());
        }
        std::fflush(stdout);
    }

private:
    std::mutex lock_;
    std::string status_;
    std::size_t printed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--wake") {
        zz::TExportWorker::WakeUp();
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    StdoutLink link;
    zz::EventLog::Instance().Attach(&link);
    zz::AppConfig().LoadConfig("config.ini");

    {
        zz::TExportWorker worker;
        worker.Start();
        while (!g_stop && !worker.WaitFor(std::chrono::milliseconds(200))) {
            link.PrintNewRows();
        }
        worker.RequestStop();
        zz::TExportWorker::WakeUp();
        while (!worker.WaitFor(std::chrono::milliseconds(200))) {
            link.PrintNewRows();
        }
    }
    zz::RemoveTmp();
    link.PrintNewRows();
    zz::EventLog::Instance().Detach();
    return 0;
}
