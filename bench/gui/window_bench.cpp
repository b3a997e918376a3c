// The window program's cost against the history of VEX_JOB: the time per job
// from queued to sent through the window's own worker while the window shows
// the views (PHP sample plugin, SMTP on loopback), the time of one refresh of
// the four views, and the window's resident size, with 0, 10,000 and 100,000
// sent rows already in the table. Each history size runs in a process of its
// own, so the resident sizes compare.
//
//   window_bench [jobs=40] [histories=0,10000,100000]
// Needs the Firebird server on 127.0.0.1:3050; runs on the offscreen platform.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/EventLog.h"
#include "bench/BenchTiming.h"
#include "bench/MailBenchSetup.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "engine/ExportWorker.h"
#include "gui/mainwindow/FMain.h"
#include "gui/mainwindow/JobGrid.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"

extern char** environ;

namespace {

using zz::bench::Clock;
using zz::bench::Ms;
using zz::test::HostDatabase;

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Serves the window for a while, as its message loop would.
void Serve(std::chrono::milliseconds time) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < time.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Sent rows of other documents, JOBIDs 1..count, in one statement.
void InsertHistory(HostDatabase& db, int count) {
    if (count == 0)
        return;
    db.Exec("execute block as declare i integer = 1; begin while (i <= " + std::to_string(count) +
            ") do begin insert into vex_job (jobid, dokument, kon, data, data_gen, status, errmsg) "
            "values (:i, 'WZ 9/2025', 1, current_timestamp - 30, current_timestamp - 30, "
            "'ejsSent', ''); i = i + 1; end end");
}

// Queues jobs first..first+count-1 in one statement (one commit, one wake-up).
void QueueJobs(HostDatabase& db, int first, int count) {
    db.Exec("execute block as declare i integer = " + std::to_string(first) +
            "; begin while (i < " + std::to_string(first + count) +
            ") do begin insert into vex_job (jobid, dokument, kon, data, status, errmsg) "
            "values (:i, 'WZ 1/2026', 1, current_timestamp, 'ejsIdle', ''); i = i + 1; end end");
}

std::int64_t SentFrom(HostDatabase& db, int first) {
    return db.ScalarInt("select count(*) from vex_job where jobid >= " + std::to_string(first) +
                        " and status='ejsSent'");
}

// One history size in this process; prints "result history ms/job refresh-ms rss-kb".
int RunOne(int argc, char** argv, int history, int jobs) {
    zz::bench::MailBenchSetup setup("window");
    HostDatabase& db = setup.db;
    zz::AppConfig().SaveConfig("config.ini");  // the window loads it again
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const auto insertStart = Clock::now();
    InsertHistory(db, history);
    const double insertMs = Ms(Clock::now() - insertStart);

    const long before = ResidentKb();
    double perJob = 0, refresh = 0;
    long resident = 0;
    {
        zz::TFMain window;
        window.show();
        window.FormActivate();
        Serve(std::chrono::milliseconds(1500));  // start-up, the worker's first cycle

        // Jobs through the worker while the window refreshes after each write-back.
        const int first = history + 1;
        const auto start = Clock::now();
        QueueJobs(db, first, jobs);
        zz::TExportWorker::WakeUp();
        while (SentFrom(db, first) < jobs) {
            Serve(std::chrono::milliseconds(25));
            if (Ms(Clock::now() - start) > 600000) {
                std::fprintf(stderr, "jobs not sent within 10 minutes\n");
                return 1;
            }
        }
        perJob = Ms(Clock::now() - start) / jobs;
        Serve(std::chrono::milliseconds(500));  // the last refresh

        // One refresh of the four views, as after a write-back.
        const int rounds = 20;
        const auto t = Clock::now();
        for (int i = 0; i < rounds; ++i)
            window.UpdateViews();
        refresh = Ms(Clock::now() - t) / rounds;
        resident = ResidentKb();
        std::printf(
            "history %d: inserted in %.0f ms; page 2 holds %d rows; %d jobs, %.1f ms/job; "
            "refresh %.2f ms; resident %ld kB (%ld kB before the window)\n",
            history, insertMs, window.JobGrid(2)->JobModel()->rowCount(), jobs, perJob, refresh,
            resident, before);
        window.CloseUnconfirmed();
    }
    std::printf("result %d %.3f %.3f %ld\n", history, perJob, refresh, resident);
    std::fflush(stdout);
    return 0;
}

struct Result {
    double perJob = 0, refresh = 0;
    long resident = 0;
};

// Runs one history size in a child process and reads its result line.
bool RunChild(const char* self, int history, int jobs, Result& result) {
    const std::string out = "/tmp/zz-window-bench-" + std::to_string(getpid()) + ".txt";
    std::string selfArg = self, oneArg = "--one", historyArg = std::to_string(history),
                jobsArg = std::to_string(jobs);
    std::vector<char*> args = {selfArg.data(), oneArg.data(), historyArg.data(), jobsArg.data(),
                               nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(out);
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (line.rfind("result ", 0) == 0) {
            std::istringstream fields(line.substr(7));
            int h = 0;
            fields >> h >> result.perJob >> result.refresh >> result.resident;
            found = true;
        } else {
            std::printf("%s\n", line.c_str());
        }
    }
    std::filesystem::remove(out);
    return found && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--one")
        return RunOne(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]));

    const int jobs = argc > 1 ? std::atoi(argv[1]) : 40;
    std::vector<int> histories = {0, 10000, 100000};
    if (argc > 2) {
        histories.clear();
        std::istringstream list(argv[2]);
        for (std::string item; std::getline(list, item, ',');)
            histories.push_back(std::atoi(item.c_str()));
    }
    std::map<int, Result> results;
    for (int history : histories) {
        Result result;
        if (!RunChild("/proc/self/exe", history, jobs, result)) {
            std::fprintf(stderr, "the run with %d sent rows failed\n", history);
            return 1;
        }
        results[history] = result;
    }
    const Result& empty = results.begin()->second;
    std::printf("\nsent rows | ms/job | vs %d rows | refresh ms | resident kB | vs %d rows\n",
                results.begin()->first, results.begin()->first);
    for (const auto& [history, r] : results)
        std::printf("%9d | %6.1f | %9.2fx | %10.2f | %11ld | %9.2fx\n", history, r.perJob,
                    r.perJob / empty.perJob, r.refresh, r.resident,
                    static_cast<double>(r.resident) / static_cast<double>(empty.resident));
    return 0;
}
