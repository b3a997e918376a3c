// The prune of the kept copies beside the jobs: an in-process worker
// delivers jobs (PHP sample script, SMTP) once with an empty archive, then
// once with `copies` kept copies older than archivedays, which its pruner
// removes at the worker's start while the jobs go. Prints the ms/job of
// both runs and their ratio (goal: within 1.2), how long the prune took and
// what it removed, and the copies left (goal: none of the old ones).
//
//   archive_bench [copies=100000] [jobs=100]
// Needs the Firebird server on 127.0.0.1:3050; run it from the build folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/EventLog.h"
#include "bench/BenchTiming.h"
#include "bench/MailBenchSetup.h"
#include "engine/ExportWorker.h"
#include "engine/records/DeliveryArchive.h"

namespace {

using zz::bench::Clock;
using zz::bench::Ms;
namespace fs = std::filesystem;

constexpr int kCopiesPerDay = 10000;

void Queue(zz::test::HostDatabase& db, int n) {
    for (int i = 0; i < n; ++i) {
        db.Exec("execute procedure prc_vex_dokinsert('WZ 1/2026', 1)");
    }
}

std::int64_t Waiting(zz::test::HostDatabase& db) {
    return db.ScalarInt("select count(*) from vex_job where status in ('ejsIdle', 'ejsDone')");
}

// Copies in day folders of 2001, a message of 2 KB each, as a mail's copy is.
void MakeOldCopies(int copies) {
    const std::string text(2048, 'x');
    for (int n = 0; n < copies; ++n) {
        char day[16];
        std::snprintf(day, sizeof day, "200101%02d", 1 + n / kCopiesPerDay);
        const std::string dir = zz::GetArchiveDir() + day + "/" + std::to_string(n + 1) + "/";
        fs::create_directories(dir);
        std::ofstream(dir + zz::kKeptMessageName, std::ios::binary) << text;
    }
}

int OldDays() {
    int days = 0;
    for (const auto& entry : fs::directory_iterator(zz::GetArchiveDir())) {
        days += entry.path().filename().string().rfind("2001", 0) == 0;
    }
    return days;
}

struct Run {
    double msPerJob = 0;
    double pruneMs = -1;  // until the old folders were gone; -1: none to prune
    long long sent = 0;
};

Run Deliver(zz::test::HostDatabase& db, int jobs, bool pruning) {
    db.Exec("delete from vex_job");
    Queue(db, jobs);
    Run run;
    const auto start = Clock::now();
    zz::TExportWorker worker;
    worker.PollIntervalMs = 50;
    worker.Start();
    bool jobsDone = false;
    while (!jobsDone || (pruning && run.pruneMs < 0)) {
        if (!jobsDone && Waiting(db) == 0) {
            jobsDone = true;
            run.msPerJob = Ms(Clock::now() - start) / jobs;
        }
        if (pruning && run.pruneMs < 0 && OldDays() == 0) {
            run.pruneMs = Ms(Clock::now() - start);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.RequestStop();
    zz::TExportWorker::WakeUp();
    worker.WaitFor(std::chrono::minutes(5));
    run.sent = db.ScalarInt("select count(*) from vex_job where status='ejsSent'");
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const int copies = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int jobs = argc > 2 ? std::atoi(argv[2]) : 100;

    zz::bench::MailBenchSetup setup("archive");
    zz::EventLog::Instance().KeepRows(false);

    const Run quiet = Deliver(setup.db, jobs, false);
    std::printf("no prune: %d jobs, %lld sent, %.1f ms/job\n", jobs, quiet.sent, quiet.msPerJob);

    const auto made = Clock::now();
    MakeOldCopies(copies);
    std::printf("made %d kept copies of 2 KB in %d day folders of 2001 in %.0f ms\n", copies,
                OldDays(), Ms(Clock::now() - made));
    const Run pruned = Deliver(setup.db, jobs, true);
    std::printf(
        "while pruning: %d jobs, %lld sent, %.1f ms/job, ratio to no prune %.2f (goal: within "
        "1.2); prune of %d copies done %.0f ms after the worker's start; old day folders left: "
        "%d; bytes kept now (KeptBytes) %lld\n",
        jobs, pruned.sent, pruned.msPerJob, pruned.msPerJob / quiet.msPerJob, copies,
        pruned.pruneMs, OldDays(), static_cast<long long>(zz::KeptBytes()));
    const bool met = pruned.msPerJob <= 1.2 * quiet.msPerJob && OldDays() == 0;
    std::printf("%s\n", met ? "all goals met" : "a goal was missed");
    return met ? 0 : 1;
}
