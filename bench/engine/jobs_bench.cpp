// Job engine figures: throughput from queued to sent (PHP sample plugin,
// SMTP), the time per job split by step, a minimal loop (five of the reads,
// a file write and the send over one kept connection), the same work as the
// engine's jobs done in this process over one connection, the cost of the
// delivery records and kept copies (archive on against off, and the records'
// own units of work), the wake-up latency, and the worker with the HTTP
// surface listening and scraped every second against the worker alone.
//
//   jobs_bench [jobs=200] [wakeRounds=50] [listenerJobs=100] [watchJobs=100]
// watchJobs: the jobs of each run without and with a headless Chromium on
// the dashboard's overview (0: none).
// Needs the Firebird server on 127.0.0.1:3050; run it from the build folder.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/Encoding.h"
#include "base/EventLog.h"
#include "base/WorkDirs.h"
#include "bench/BenchTiming.h"
#include "bench/DashboardBenchSetup.h"
#include "bench/MailBenchSetup.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "delivery/TExportSenderMail.h"
#include "engine/ExportJob.h"
#include "engine/ExportWorker.h"
#include "engine/GenerationRecord.h"
#include "engine/JobModule.h"
#include "engine/JobTable.h"
#include "engine/records/AttemptLog.h"
#include "generators/GeneratorEnvironment.h"
#include "generators/GeneratorLog.h"
#include "generators/child/GeneratorChildPool.h"
#include "generators/php/ScriptPlugin.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/net/HttpClient.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"
#include "web/HttpListener.h"
#include "web/OperationsRoutes.h"

namespace {

using zz::bench::Clock;
using zz::bench::Ms;
using zz::test::HostDatabase;

// CPU milliseconds of this process with the children it has reaped (the
// generator children) and the fork server of script children, and of the
// Firebird server when it runs here.
struct CpuMs {
    double self = 0;
    double children = 0;
    double server = 0;
};

// CPU milliseconds of the process at /proc/<pid>.
double ProcessCpuMs(const std::filesystem::path& process) {
    std::ifstream stat(process / "stat");
    std::string field;
    double ticks = 0;
    // utime and stime are fields 14 and 15; the name (field 2) has no blank here
    for (int i = 1; i <= 15 && stat >> field; ++i) {
        if (i >= 14) {
            ticks += std::stod(field);
        }
    }
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ServerCpuMs() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (comm >> name && name == "firebird") {
            return ProcessCpuMs(entry.path());
        }
    }
    return 0;
}

// The fork server of script children is reaped only when the pool ends:
// what it spent forking them is read from the running process.
double ForkServerCpuMs() {
    const pid_t pid = zz::GeneratorChildPool::Shared().ForkServerPid();
    return pid > 0 ? ProcessCpuMs("/proc/" + std::to_string(pid)) : 0;
}

CpuMs CpuNow() {
    const auto ms = [](const rusage& usage) {
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    };
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return {ms(self), ms(children) + ForkServerCpuMs(), ServerCpuMs()};
}

std::string CpuPerJob(const CpuMs& before, const CpuMs& after, int jobs) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "CPU per job: this process %.1f ms, its generator children %.1f ms, "
                  "database server %.1f ms",
                  (after.self - before.self) / jobs, (after.children - before.children) / jobs,
                  (after.server - before.server) / jobs);
    return text;
}

// Counts rows and remembers when the last one arrived; called under the log lock.
class TimingLink : public zz::IMainWindowLink {
public:
    void StatusText(const std::string&) override {}
    void ErrorIndication() override {}
    void LogRowAdded() override {
        lastRow = Clock::now().time_since_epoch().count();
        ++rows;
    }
    void JobsChanged() override {}
    int LogViewWidth() const override { return 100000; }
    std::atomic<long long> lastRow{0};
    std::atomic<long> rows{0};
};

void Queue(HostDatabase& db, int n) {
    for (int i = 0; i < n; ++i) {
        db.Exec("execute procedure prc_vex_dokinsert('WZ 1/2026', 1)");
    }
}

std::int64_t Waiting(HostDatabase& db) {
    return db.ScalarInt("select count(*) from vex_job where status in ('ejsIdle', 'ejsDone')");
}

// The same reads, file and send as one job, over a connection kept open.
void MinimalJob(zz::TDbAdapter& adapter, const TGenerateInfo& info, const std::string& dir,
                int jobId) {
    zz::TQuery& q = adapter.Query;
    q.SetSql("select kon, dokument, status from vex_job where jobid=:jobid");
    q.ParamInt("jobid", jobId);
    q.Open();
    const std::string symbol = q.AsString("dokument");
    q.Close();
    q.SetSql("select * from vex_mod where kon=1");
    q.Open();
    q.Close();
    q.SetSql("select * from mat_cfg where parametr like 'FRM%'");
    q.Open();
    q.Close();
    q.SetSql("select * from mat_oew where dokument=:dok");
    q.ParamText("dok", symbol);
    q.Open();
    q.Close();
    q.SetSql("select * from mat_roz r join mat_art a on a.id=r.poz where r.dokument=:dok");
    q.ParamText("dok", symbol);
    q.Open();
    q.Close();
    std::ofstream(dir + "doc.txt") << "WZ 1/2026\r\n";
    zz::SendJobByMail(info);
    std::filesystem::remove(dir + "doc.txt");
    for (const char* state : {"ejsDone", "ejsSent"}) {
        q.SetSql("update vex_job set status=:s, errmsg='' where jobid=:jobid");
        q.ParamText("s", state);
        q.ParamInt("jobid", jobId);
        q.Execute();
        adapter.Commit();
    }
}

// The same statements, generation, footer, mail and write-backs as one job
// of the engine, with none of its units of work, generator child or logging
// of its own: one connection and one transaction per write-back, the
// generator run in this process.
void SameWorkJob(zz::TDbAdapter& adapter, int jobId) {
    zz::TQuery& q = adapter.Query;
    const zz::JobHead head = zz::SelectJobHead(q, jobId);
    const zz::JobModule module = zz::SelectJobModule(q, head.kon, head.dokument, jobId);
    const bool noFooter = zz::GetCfgValue(adapter, "VEX_NOFTR") == "T";
    zz::GenerationRecord record;
    record.SetSendKind(module.sendKind);
    record.LoadJobInfo(adapter, jobId);
    record.LoadDokument(adapter, head.dokument, jobId);
    record.TakeDokument();
    record.SetDir(zz::CreateGenDir());
    record.SetJobId(jobId);
    zz::RunScriptPluginHere(record.Info(), module.plugName, zz::GeneratorEnvironment::ForJob(jobId),
                            zz::EventLogSink());
    if (!noFooter) {
        zz::AppendFooter(record.Dir());
    }
    for (const zz::JobState state : {zz::ejsDone, zz::ejsSent}) {
        if (state == zz::ejsSent) {
            zz::SendJobByMail(record.Info(), module.tls);
        }
        zz::UpdateJobStatus(q, jobId, head.dokument, state, "");
        adapter.Commit();
    }
}

// The worker from queued to sent, in ms/job.
double WorkerMsPerJob(HostDatabase& db, int jobs) {
    db.Exec("delete from vex_job");
    Queue(db, jobs);
    const auto start = Clock::now();
    zz::TExportWorker worker;
    worker.PollIntervalMs = 50;
    worker.Start();
    while (Waiting(db) > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double total = Ms(Clock::now() - start);
    worker.RequestStop();
    zz::TExportWorker::WakeUp();
    worker.WaitFor(std::chrono::minutes(5));
    return total / jobs;
}

// The HTTP surface as the server runs it, with a monitor scraping /metrics
// every second for as long as it lives.
class ScrapedListener {
public:
    ScrapedListener() {
        zz::HttpListenerOptions options;
        options.address = zz::HttpAddress::Parse("127.0.0.1:0");
        auto routes = std::make_shared<zz::HttpRoutes>();
        zz::AddOperationsRoutes(*routes);
        listener_ = std::make_unique<zz::HttpListener>(
            options,
            [routes](const zz::HttpRequest& request) { return routes->Dispatch(request); });
        const std::string url =
            "http://127.0.0.1:" + std::to_string(listener_->Port()) + "/metrics";
        scraper_ = std::thread([this, url] {
            while (!stop_) {
                const auto reply = zz::test::Get(url);
                ++scrapes_;
                ok_ +=
                    reply.status == 200 && reply.body.find("zavuzada_jobs{") != std::string::npos;
                for (int n = 0; n < 100 && !stop_; ++n) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
        });
    }
    ~ScrapedListener() {
        stop_ = true;
        scraper_.join();
    }
    int Scrapes() const { return scrapes_; }
    int Ok() const { return ok_; }

private:
    std::unique_ptr<zz::HttpListener> listener_;
    std::atomic<bool> stop_{false};
    std::atomic<int> scrapes_{0};
    std::atomic<int> ok_{0};
    std::thread scraper_;
};

}  // namespace

int main(int argc, char** argv) {
    const int jobs = argc > 1 ? std::atoi(argv[1]) : 200;
    const int wakeRounds = argc > 2 ? std::atoi(argv[2]) : 50;
    const int listenerJobs = argc > 3 ? std::atoi(argv[3]) : 100;
    const int watchJobs = argc > 4 ? std::atoi(argv[4]) : 100;

    zz::bench::MailBenchSetup setup("jobs");
    HostDatabase& db = setup.db;
    TimingLink link;
    zz::EventLog::Instance().Attach(&link);

    // 1. The worker from queued to sent.
    Queue(db, jobs);
    auto start = Clock::now();
    {
        zz::TExportWorker worker;
        worker.PollIntervalMs = 50;
        worker.Start();
        while (Waiting(db) > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        worker.RequestStop();
        zz::TExportWorker::WakeUp();
        worker.WaitFor(std::chrono::minutes(5));
    }
    const double total = Ms(Clock::now() - start);
    const auto sent = db.ScalarInt("select count(*) from vex_job where status='ejsSent'");
    std::printf("worker: %d jobs, %lld sent, %.0f ms, %.1f jobs/s, %.1f ms/job\n", jobs,
                static_cast<long long>(sent), total, jobs * 1000.0 / total, total / jobs);

    // 2. The minimal loop, the engine step by step, the same work in this
    // process, one after the other: the engine's generator children start in
    // the background during its own jobs, and no PHP has run in this process
    // before them (it slows the start of child processes).
    const int sample = std::max(1, jobs / 4);
    db.Exec("delete from vex_job");
    Queue(db, 3 * sample);
    std::vector<int> ids;
    {
        zz::TDbAdapter a{zz::ConfiguredDatabase()};
        a.Silent = true;
        a.Connect();
        a.Query.SetSql("select jobid from vex_job order by jobid");
        for (a.Query.Open(); !a.Query.Eof(); a.Query.Next()) {
            ids.push_back(static_cast<int>(a.Query.AsInteger("jobid")));
        }
    }
    const std::span<const int> minimalIds(ids.data(), sample);
    const std::span<const int> engineIds(ids.data() + sample, sample);
    const std::span<const int> sameWorkIds(ids.data() + 2 * sample, sample);

    double minimal = 0;
    const CpuMs cpuStart = CpuNow();
    {
        zz::TDbAdapter a{zz::ConfiguredDatabase()};
        a.Silent = true;
        a.Connect();
        zz::GenerationRecord record;
        record.LoadJobInfo(a, minimalIds.front());
        record.SetDir(zz::CreateGenDir());
        const auto t = Clock::now();
        for (int id : minimalIds) {
            MinimalJob(a, record.Info(), record.Dir(), id);
        }
        minimal = Ms(Clock::now() - t) / sample;
        zz::RemoveTmp();
    }

    const CpuMs cpuMinimal = CpuNow();
    double load = 0, generate = 0, deliver = 0, writeBack = 0;
    for (int id : engineIds) {
        zz::TExportJob job(id);
        auto t = Clock::now();
        job.Load();
        load += Ms(Clock::now() - t);
        t = Clock::now();
        job.Process();
        generate += Ms(Clock::now() - t);
        t = Clock::now();
        job.WriteStatus();
        writeBack += Ms(Clock::now() - t);
        t = Clock::now();
        job.Process();
        deliver += Ms(Clock::now() - t);
        t = Clock::now();
        job.WriteStatus();
        writeBack += Ms(Clock::now() - t);
        zz::RemoveTmp();
    }
    const double perJob = (load + generate + deliver + writeBack) / sample;
    // The last child is reaped in the background after its job.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const CpuMs cpuEngine = CpuNow();

    double sameWork = 0;
    {
        zz::TDbAdapter a{zz::ConfiguredDatabase()};
        a.Silent = true;
        a.Connect();
        const auto t = Clock::now();
        for (int id : sameWorkIds) {
            SameWorkJob(a, id);
            zz::RemoveTmp();
        }
        sameWork = Ms(Clock::now() - t) / sample;
    }
    const CpuMs cpuSameWork = CpuNow();

    const auto sentOf = [&db](std::span<const int> some) {
        return static_cast<long long>(
            db.ScalarInt("select count(*) from vex_job where status='ejsSent' and jobid between " +
                         std::to_string(some.front()) + " and " + std::to_string(some.back())));
    };
    std::printf(
        "per job (%d jobs, %lld sent): %.1f ms = load %.1f + generation %.1f + delivery %.1f + "
        "write-backs %.1f (database connections: load and write-backs)\n",
        sample, sentOf(engineIds), perJob, load / sample, generate / sample, deliver / sample,
        writeBack / sample);
    std::printf("  %s\n", CpuPerJob(cpuMinimal, cpuEngine, sample).c_str());
    std::printf(
        "minimal loop (%d jobs, %lld sent; 5 statements, a file in place of the generator): "
        "%.1f ms/job; engine/minimal = %.1f\n",
        sample, sentOf(minimalIds), minimal, perJob / minimal);
    std::printf("  %s\n", CpuPerJob(cpuStart, cpuMinimal, sample).c_str());
    std::printf(
        "same work in one process (%d jobs, %lld sent; every statement of the load, the PHP "
        "script run in this process, footer, mail, two write-backs, one connection): %.1f "
        "ms/job; engine/same work = %.2f\n",
        sample, sentOf(sameWorkIds), sameWork, perJob / sameWork);
    std::printf("  %s\n", CpuPerJob(cpuEngine, cpuSameWork, sample).c_str());

    // 3. The delivery records and kept copies: the engine's steps per job with
    // the archive on (archivedays=30) and off (0), alternating job by job so
    // that drift of the machine hits both alike; then the records' own units
    // of work alone (begin and finish of an attempt over the same kind of
    // connection), which both halves pay.
    db.Exec("delete from vex_job");
    Queue(db, 2 * sample);
    std::vector<int> recordIds;
    {
        zz::TDbAdapter a{zz::ConfiguredDatabase()};
        a.Silent = true;
        a.Connect();
        a.Query.SetSql("select jobid from vex_job order by jobid");
        for (a.Query.Open(); !a.Query.Eof(); a.Query.Next()) {
            recordIds.push_back(static_cast<int>(a.Query.AsInteger("jobid")));
        }
    }
    double archiveOn = 0, archiveOff = 0;
    for (std::size_t i = 0; i < recordIds.size(); ++i) {
        const bool on = i % 2 == 0;
        zz::ConfigValues values = zz::AppConfig().Values();
        values.archivedays = on ? 30 : 0;
        zz::AppConfig().SetValues(values);
        const auto t = Clock::now();
        zz::TExportJob job(recordIds[i]);
        job.Load();
        job.Process();
        job.WriteStatus();
        job.Process();
        job.WriteStatus();
        (on ? archiveOn : archiveOff) += Ms(Clock::now() - t);
        zz::RemoveTmp();
    }
    archiveOn /= sample;
    archiveOff /= sample;
    double recordUnits = 0;
    {
        zz::TDbAdapter a{zz::ConfiguredDatabase()};
        const auto t = Clock::now();
        for (int n = 0; n < sample; ++n) {
            const zz::BegunAttempt begun = zz::BeginAttempt(
                a, {recordIds.front(), "WZ 1/2026", zz::AttemptKind::Resend, "bench", ""},
                [](const std::string&) {
                    return zz::KeptCopy{"", "", 0};
                });
            zz::FinishAttempt(a, {begun.attemptId, true, "", "250 bench", std::nullopt});
            a.Disconnect();
        }
        recordUnits = Ms(Clock::now() - t) / sample;
    }
    const auto sentRecorded =
        db.ScalarInt("select count(*) from vex_attempt where result='sent' and kind='mail'");
    const double withoutBoth = archiveOff - recordUnits;
    std::printf(
        "records and kept copies (%d jobs each way, %lld mails recorded): archive on %.1f "
        "ms/job, off %.1f ms/job; the records' units alone %.2f ms/job; on against neither "
        "(off less the units) %.1f%% (goal: within 10%%)\n",
        sample, static_cast<long long>(sentRecorded), archiveOn, archiveOff, recordUnits,
        100.0 * (archiveOn - withoutBoth) / withoutBoth);

    // 4. Latency from WakeUp to the job's load (first log row after the wake-up).
    db.Exec("delete from vex_job");
    std::vector<double> latencies;
    {
        zz::TExportWorker worker;
        worker.PollIntervalMs = 600000;
        worker.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int i = 0; i < wakeRounds; ++i) {
            Queue(db, 1);
            const long before = link.rows;
            const auto t = Clock::now();
            zz::TExportWorker::WakeUp();
            while (link.rows == before) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            latencies.push_back(Ms(Clock::time_point(Clock::duration(link.lastRow.load())) - t));
            while (Waiting(db) > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // back to its wait
        }
        worker.RequestStop();
        zz::TExportWorker::WakeUp();
        worker.WaitFor(std::chrono::minutes(1));
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("wake-up to load (%d rounds): median %.2f ms, worst %.2f ms\n", wakeRounds,
                latencies[latencies.size() / 2], latencies.back());

    // 5. The HTTP surface scraped every second against no listener: rounds
    // in turns (none, scraped, scraped, none ...), so that a drift of the
    // machine's load weighs on both alike; the medians are compared.
    if (listenerJobs > 0) {
        constexpr int kRounds = 8;
        std::vector<double> without, with;
        int scrapes = 0, ok = 0;
        std::string rounds;
        for (int round = 0; round < kRounds; ++round) {
            char figure[32];
            if (round % 4 == 0 || round % 4 == 3) {
                without.push_back(WorkerMsPerJob(db, listenerJobs));
                std::snprintf(figure, sizeof figure, " none %.2f", without.back());
            } else {
                ScrapedListener listener;
                with.push_back(WorkerMsPerJob(db, listenerJobs));
                scrapes += listener.Scrapes();
                ok += listener.Ok();
                std::snprintf(figure, sizeof figure, " scraped %.2f", with.back());
            }
            rounds += figure;
        }
        const auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return (values[values.size() / 2] + values[(values.size() - 1) / 2]) / 2;
        };
        std::printf(
            "HTTP surface (%d rounds of %d jobs each way, in turns, ms/job:%s): median with no "
            "listener %.2f ms/job, with the listener and /metrics scraped every second %.2f "
            "ms/job (%d scrapes, %d answered with the jobs); with/without = %.3f (goal within "
            "1.02)\n",
            kRounds / 2, listenerJobs, rounds.c_str(), median(without), median(with), scrapes, ok,
            median(with) / median(without));
    }

    // 6. An operator's browser on the dashboard's overview (served from this
    // process, as zavuzada-server does; refreshed by its script every 3 s)
    // against none, in turns as above. The browser runs at the lowest CPU
    // priority: it stands for a desktop elsewhere, the server's work for it
    // is what counts.
    if (watchJobs > 0) {
        constexpr int kRounds = 8;
        zz::bench::DashboardBench dashboard;
        std::vector<double> without, with;
        std::string rounds;
        for (int round = 0; round < kRounds; ++round) {
            char figure[32];
            if (round % 4 == 0 || round % 4 == 3) {
                without.push_back(WorkerMsPerJob(db, watchJobs));
                std::snprintf(figure, sizeof figure, " none %.2f", without.back());
            } else {
                zz::bench::BrowserWatching browser(dashboard.url, "/",
                                                   setup.home.Path() + "watching");
                with.push_back(WorkerMsPerJob(db, watchJobs));
                std::snprintf(figure, sizeof figure, " watched %.2f", with.back());
            }
            rounds += figure;
        }
        const auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return (values[values.size() / 2] + values[(values.size() - 1) / 2]) / 2;
        };
        std::printf(
            "dashboard (%d rounds of %d jobs each way, in turns, ms/job:%s): median with no "
            "browser %.2f ms/job, with a headless Chromium (nice 19) on the overview %.2f ms/job; "
            "watched/none = %.3f (goal within 1.02)\n",
            kRounds / 2, watchJobs, rounds.c_str(), median(without), median(with),
            median(with) / median(without));
    }
    zz::EventLog::Instance().Detach();
    return 0;
}
