// Wake-up latency: a document queued by another connection (as Vantor does)
// and the time from that transaction's commit to the worker's load of the
// job. The worker polls only once a minute here, so it is the database
// event VEX_JOB_NEW, posted by the queuing trigger, that wakes it.
//
//   wake_bench [rounds=50]
// Needs the Firebird server on 127.0.0.1:3050; run it from the build folder.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/EventLog.h"
#include "bench/BenchTiming.h"
#include "bench/MailBenchSetup.h"
#include "config/Config.h"
#include "db/FbConnection.h"
#include "engine/ExportWorker.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"

namespace {

using zz::bench::Clock;
using zz::bench::Ms;

// When each log row arrived (row i of the event log at stamp i), and how
// often the worker went back to waiting.
class TimingLink : public zz::IMainWindowLink {
public:
    void StatusText(const std::string& text) override {
        if (text == "Oczekiwanie na zadania") {
            ++waits;
        }
    }
    void ErrorIndication() override {}
    void LogRowAdded() override {
        std::lock_guard guard(lock_);
        stamps_.push_back(Clock::now());
    }
    void JobsChanged() override {}
    int LogViewWidth() const override { return 100000; }

    Clock::time_point Stamp(std::size_t row) {
        std::lock_guard guard(lock_);
        return stamps_.at(row);
    }
    std::atomic<long> waits{0};

private:
    std::mutex lock_;
    std::vector<Clock::time_point> stamps_;
};

// The row index of the first "Pobieranie danych dla zadania" at or after first.
std::size_t WaitForLoad(std::size_t first) {
    for (;;) {
        const auto rows = zz::EventLog::Instance().RowsFrom(first);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].text.find("Pobieranie danych dla zadania") != std::string::npos) {
                return first + i;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void WaitUntil(const std::atomic<long>& counter, long above) {
    while (counter.load() <= above) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 50);

    zz::bench::MailBenchSetup setup("wake");
    zz::test::HostDatabase& db = setup.db;
    zz::test::SmtpPeer& smtp = setup.smtp;

    TimingLink link;
    zz::EventLog::Instance().Clear();
    zz::EventLog::Instance().Attach(&link);
    std::vector<double> latencies;
    {
        zz::TExportWorker worker;
        worker.PollIntervalMs = 60000;
        worker.Start();
        WaitUntil(link.waits, 0);  // first cycle over: lease and event listener in place
        for (int i = 0; i < rounds; ++i) {
            const std::size_t first = zz::EventLog::Instance().RowCount();
            zz::FbConnection& connection = db.Connection();
            connection.ExecuteImmediate("execute procedure prc_vex_dokinsert('WZ 1/2026', 1)");
            const auto commit = Clock::now();
            connection.Commit();
            const std::size_t load = WaitForLoad(first);
            latencies.push_back(Ms(link.Stamp(load) - commit));
            // The cycle that loaded the job ends with the worker waiting again.
            WaitUntil(link.waits, link.waits.load());
        }
        worker.RequestStop();
        zz::TExportWorker::WakeUp();
        worker.WaitFor(std::chrono::minutes(1));
    }
    zz::EventLog::Instance().Detach();

    const auto sent = db.ScalarInt("select count(*) from vex_job where status='ejsSent'");
    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "commit of a queued document to the worker's load of the job (poll every 60 s; %d "
        "rounds, %lld jobs sent, %zu mails): median %.1f ms, worst %.1f ms, best %.1f ms\n",
        rounds, static_cast<long long>(sent), smtp.Messages().size(),
        latencies[latencies.size() / 2], latencies.back(), latencies.front());
    return 0;
}
