// Does a long-running site stay as fast and as small as a new one?
//
// 1. History: the time per job of zavuzada-server when VEX_JOB already holds
//    0, 10,000 and 100,000 sent rows, each size in a database of its own. The
//    jobs are queued one per transaction with PRC_VEX_DOKINSERT, as a host
//    program does, and that time is printed too, with the worker's poll
//    statement alone on a kept connection.
// 2. Memory: the server's resident size, open descriptors and database
//    attachments every 1,000 jobs of a long run, the queue topped up in
//    batches so that it never holds the whole run at once.
//
//   history_bench [jobs=200] [memoryJobs=10000] [histories=0,10000,100000]
// jobs=0 or memoryJobs=0 leaves that part out. Native sample generator, mail
// to an SMTP peer on 127.0.0.1; needs the Firebird server on 127.0.0.1:3050.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/MailBenchSetup.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "engine/JobTable.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"

namespace {

using zz::bench::Clock;
using zz::bench::Ms;
using zz::test::HostDatabase;

// The server as a process of its own, its output in a file; SIGTERM at the end.
class Server {
public:
    explicit Server(const std::string& logFile) : log_(logFile) {
        std::fflush(stdout);
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen(logFile.c_str(), "w", stdout)) {
                _exit(126);
            }
            execl(ZZ_WORKER_PROGRAM, ZZ_WORKER_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Server() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    pid_t Pid() const { return pid_; }

    // The moment the first output row holding `text` was seen.
    std::optional<Clock::time_point> WaitForRow(const char* text, Clock::duration limit) const {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            std::ifstream in(log_);
            for (std::string line; std::getline(in, line);) {
                if (line.find(text) != std::string::npos) {
                    return Clock::now();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

private:
    std::string log_;
    pid_t pid_ = -1;
};

// A database of its own with the schema, one module (native sample
// generator, mail) and config.ini pointing the server at it.
std::unique_ptr<HostDatabase> PrepareDatabase(const std::string& name, int smtpPort) {
    auto db = std::make_unique<HostDatabase>(name);
    zz::test::InstallSchema(*db);
    db->PointConfigHere();
    zz::ConfigValues values = zz::AppConfig().Values();
    values.smtpsrv = "127.0.0.1";
    values.smtpport = smtpPort;
    values.smtpfrom = "serwer@hurtpol.example";
    zz::AppConfig().SetValues(values);
    zz::AppConfig().SaveConfig("config.ini");
    db->Exec(
        "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
        "ftp_user, ftp_pass, zip, konmode, email_subject, email_msg) values(1, 'WZ', "
        "'sample_plugin.so', 'sfEMail', 'odbiorca@klient.example', '', 21, '', '', 'N', 'kmOdb', "
        "'Dokument <DOKSYMBOL>', 'W załączeniu dokument.')");
    return db;
}

// Sent jobs of the past, 10,000 rows per transaction. Numbered by hand, as
// the insert trigger would have numbered them, and stamped by the triggers.
void InsertHistory(HostDatabase& db, int rows) {
    constexpr int kBatch = 10000;
    for (int first = 1; first <= rows; first += kBatch) {
        const int last = std::min(rows, first + kBatch - 1);
        db.Exec(
            "execute block as\r\n"
            "declare variable i integer;\r\n"
            "begin\r\n"
            "  i = " +
            std::to_string(first) +
            ";\r\n"
            "  while (i <= " +
            std::to_string(last) +
            ") do\r\n"
            "  begin\r\n"
            "    insert into vex_job(jobid, dokument, kon, data, data_gen, status, errmsg)\r\n"
            "    values(:i, 'WZ ' || :i, 1 + mod(:i, 2), current_timestamp - (" +
            std::to_string(rows) +
            " - :i) / 100.0,\r\n"
            "      current_timestamp - (" +
            std::to_string(rows) +
            " - :i) / 100.0, 'ejsSent', '');\r\n"
            "    i = i + 1;\r\n"
            "  end\r\n"
            "end");
    }
}

// One document per transaction, as a host program queues them; ms per job.
double QueueOneByOne(HostDatabase& db, int jobs) {
    const auto start = Clock::now();
    for (int i = 0; i < jobs; ++i) {
        db.Exec("execute procedure prc_vex_dokinsert('WZ 1/2026', 1)");
    }
    return Ms(Clock::now() - start) / jobs;
}

// Many documents in one transaction, for topping up the long run.
void QueueBatch(HostDatabase& db, int jobs) {
    db.Exec(
        "execute block as\r\n"
        "declare variable i integer;\r\n"
        "begin\r\n"
        "  i = 0;\r\n"
        "  while (i < " +
        std::to_string(jobs) +
        ") do\r\n"
        "  begin\r\n"
        "    execute procedure prc_vex_dokinsert('WZ 1/2026', 1);\r\n"
        "    i = i + 1;\r\n"
        "  end\r\n"
        "end");
}

// The worker's poll statement alone on a kept connection, median of 21.
double PollStatementMs() {
    zz::TDbAdapter adapter{zz::ConfiguredDatabase()};
    adapter.Silent = true;
    adapter.Connect();
    std::vector<double> times;
    std::size_t found = 0;
    for (int i = 0; i < 21; ++i) {
        const auto start = Clock::now();
        found = zz::SelectWaitingJobs(adapter.Query).size();
        times.push_back(Ms(Clock::now() - start));
        adapter.Commit();
    }
    std::sort(times.begin(), times.end());
    std::printf("  poll statement: %zu waiting found, median %.2f ms\n", found, times[10]);
    return times[10];
}

std::int64_t Sent(HostDatabase& db, int afterJob) {
    return db.ScalarInt("select count(*) from vex_job where jobid > " + std::to_string(afterJob) +
                        " and status='ejsSent'");
}

struct HistoryFigures {
    int history = 0;
    double queueMs = 0, pollMs = 0, wholeMs = 0, processingMs = 0;
    std::int64_t sent = 0;
    std::size_t mails = 0;
};

HistoryFigures RunWithHistory(const std::string& home, int history, int jobs, int smtpPort,
                              const zz::test::SmtpPeer& smtp) {
    HistoryFigures figures;
    figures.history = history;
    auto db = PrepareDatabase("bench-history", smtpPort);
    auto t = Clock::now();
    InsertHistory(*db, history);
    std::printf("history %d: inserted in %.1f s; ", history, Ms(Clock::now() - t) / 1000);
    figures.queueMs = QueueOneByOne(*db, jobs);
    std::printf("queued %d jobs, %.2f ms per PRC_VEX_DOKINSERT\n", jobs, figures.queueMs);
    figures.pollMs = PollStatementMs();
    const std::size_t mailsBefore = smtp.Messages().size();

    const auto start = Clock::now();
    Server server(home + "history-" + std::to_string(history) + ".log");
    const auto firstLoad =
        server.WaitForRow("Pobieranie danych dla zadania", std::chrono::minutes(2));
    const auto limit = start + std::chrono::minutes(15);
    while ((figures.sent = Sent(*db, history)) < jobs && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto end = Clock::now();
    figures.wholeMs = Ms(end - start) / jobs;
    figures.processingMs = Ms(end - firstLoad.value_or(start)) / jobs;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last mail's file
    figures.mails = smtp.Messages().size() - mailsBefore;
    std::printf(
        "  server: %lld of %d sent, %zu mails received; %.2f ms/job from the first job load, "
        "%.2f ms/job from the server's start\n",
        static_cast<long long>(figures.sent), jobs, figures.mails, figures.processingMs,
        figures.wholeMs);
    return figures;
}

std::int64_t ResidentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoll(line.substr(6));
        }
    }
    return 0;
}

int OpenDescriptors(pid_t pid) {
    std::error_code error;
    int count = 0;
    for (auto it =
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

std::int64_t OtherAttachments(HostDatabase& db) {
    return db.ScalarInt(
        "select count(*) from mon$attachments where mon$system_flag=0 and "
        "mon$attachment_id<>current_connection");
}

struct Sample {
    std::int64_t sent, rssKb;
    int fds;
    std::int64_t attachments;
};

void RunMemory(const std::string& home, int jobs, int smtpPort, const zz::test::SmtpPeer& smtp) {
    constexpr int kBatch = 500;
    auto db = PrepareDatabase("bench-memory", smtpPort);
    const std::size_t mailsBefore = smtp.Messages().size();
    int queued = std::min(jobs, kBatch);
    QueueBatch(*db, queued);

    const auto start = Clock::now();
    Server server(home + "memory.log");
    std::vector<Sample> samples;
    std::printf("memory: %d jobs, queued %d at a time\n%8s %10s %6s %12s %8s\n", jobs, kBatch,
                "sent", "VmRSS kB", "fds", "attachments", "s");
    const auto limit = start + std::chrono::minutes(30);
    std::int64_t sent = 0;
    while (sent < jobs && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sent = db->ScalarInt("select count(*) from vex_job where status='ejsSent'");
        if (queued < jobs && queued - sent < kBatch / 2) {
            const int more = std::min(kBatch, jobs - queued);
            QueueBatch(*db, more);
            queued += more;
        }
        const std::int64_t next = (static_cast<std::int64_t>(samples.size()) + 1) * 1000;
        if (sent >= next || (sent >= jobs && samples.empty())) {
            samples.push_back({sent, ResidentKb(server.Pid()), OpenDescriptors(server.Pid()),
                               OtherAttachments(*db)});
            const Sample& s = samples.back();
            std::printf("%8lld %10lld %6d %12lld %8.0f\n", static_cast<long long>(s.sent),
                        static_cast<long long>(s.rssKb), s.fds,
                        static_cast<long long>(s.attachments), Ms(Clock::now() - start) / 1000);
            std::fflush(stdout);
        }
    }
    const double seconds = Ms(Clock::now() - start) / 1000;
    const Sample last{sent, ResidentKb(server.Pid()), OpenDescriptors(server.Pid()),
                      OtherAttachments(*db)};
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::size_t mails = smtp.Messages().size() - mailsBefore;
    std::printf("memory: %d queued, %lld sent, %zu mails received in %.0f s (%.1f ms/job)\n",
                queued, static_cast<long long>(sent), mails, seconds,
                sent ? seconds * 1000 / static_cast<double>(sent) : 0.0);
    // The server prints its log rows and keeps none in memory.
    std::int64_t rows = 0;
    {
        std::ifstream in(home + "memory.log");
        for (std::string line; std::getline(in, line);) {
            ++rows;
        }
    }
    const double perJob = sent ? static_cast<double>(rows) / static_cast<double>(sent) : 0.0;
    std::printf("server output: %lld rows, %.1f per job\n", static_cast<long long>(rows), perJob);
    if (samples.size() >= 2) {
        const Sample& base = samples[1];
        std::printf(
            "after %lld jobs against after %lld: VmRSS %lld -> %lld kB = %.3f (goal <= 1.05); fds "
            "%d -> %d; attachments %lld -> %lld\n",
            static_cast<long long>(last.sent), static_cast<long long>(base.sent),
            static_cast<long long>(base.rssKb), static_cast<long long>(last.rssKb),
            static_cast<double>(last.rssKb) / static_cast<double>(base.rssKb), base.fds, last.fds,
            static_cast<long long>(base.attachments), static_cast<long long>(last.attachments));
    }
}

std::vector<int> ParseSizes(const char* text) {
    std::vector<int> sizes;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        sizes.push_back(std::stoi(item));
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    const int jobs = argc > 1 ? std::atoi(argv[1]) : 200;
    const int memoryJobs = argc > 2 ? std::atoi(argv[2]) : 10000;
    const std::vector<int> histories = ParseSizes(argc > 3 ? argv[3] : "0,10000,100000");

    zz::bench::BenchHome home("history", "sample_plugin.so");
    setenv("ZAVUZADA_GENERATOR", ZZ_GENERATOR_PROGRAM, 1);  // always the child of this build
    zz::test::SmtpPeer smtp;
    std::printf("server: %s\n", ZZ_WORKER_PROGRAM);

    if (jobs > 0) {
        std::vector<HistoryFigures> runs;
        for (const int history : histories) {
            runs.push_back(RunWithHistory(home.Path(), history, jobs, smtp.Port(), smtp));
        }
        std::printf("%9s %12s %10s %14s %12s %6s\n", "history", "queue ms/job", "poll ms",
                    "server ms/job", "ratio to 1st", "mails");
        for (const HistoryFigures& f : runs) {
            std::printf("%9d %12.2f %10.2f %14.2f %12.3f %6zu\n", f.history, f.queueMs, f.pollMs,
                        f.processingMs, f.processingMs / runs.front().processingMs, f.mails);
        }
        std::printf("(goal: the largest history within 1.2 of the first)\n");
    }
    if (memoryJobs > 0) {
        RunMemory(home.Path(), memoryJobs, smtp.Port(), smtp);
    }
    return 0;
}
