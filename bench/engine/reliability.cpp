// Reliability run: the documents queued, zavuzada-server killed with SIGKILL
// at random moments spread over the whole run and started again. Afterwards
// every job must be ejsSent, or ejsError with a reason, and every document
// must have reached the SMTP server at least once; a document may arrive
// twice only when a kill hit its delivery before the ejsSent write-back.
//
// A first run without kills measures what one job costs in each stage: the
// server loads every waiting job, then generates them all, then delivers
// them. Each start after a kill begins again with the loads of every job not
// yet sent, so each kill is drawn over the whole of the run that start has
// before it: load, generation and delivery of the jobs left, counted from its
// first load (a restarted server first waits out the killed one's lease).
// Each kill reports the step it hit, read from the server's output just
// before the kill, and the jobs in each state.
//
// Then the link to the database is cut for 2 s and for 15 s (a proxy of its
// own between the server and Firebird closes every connection and refuses new
// ones) after the fifth mail of a run of cutDocuments jobs: nothing may be
// lost and at most one document mailed twice per cut. Each cut reports what
// it hit and what the server logged meanwhile.
//
//   jobs_reliability [documents=200] [kills=6] [cutDocuments=150]
// Needs the Firebird server on 127.0.0.1:3050; stops by itself.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/Encoding.h"
#include "bench/MailBenchSetup.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/net/TcpProxy.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
using zz::test::HostDatabase;
using Statuses = std::map<int, std::string>;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

pid_t StartWorker(const std::string& logFile) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(logFile.c_str(), "w", stdout)) {
            _exit(126);
        }
        execl(ZZ_WORKER_PROGRAM, ZZ_WORKER_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void Stop(pid_t worker, int signal) {
    kill(worker, signal);
    waitpid(worker, nullptr, 0);
}

std::string Symbol(int i) {
    return "WZ R" + std::to_string(i);
}

std::vector<std::string> ReadLines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Waits until the server has loaded its first job: from then on it works.
bool WaitForFirstLoad(const std::string& logFile, Clock::duration limit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        for (const std::string& line : ReadLines(logFile)) {
            if (Contains(line, "Pobieranie danych dla zadania")) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

Statuses ReadStatuses() {
    zz::TDbAdapter adapter{zz::ConfiguredDatabase()};
    adapter.Silent = true;
    adapter.Connect();
    Statuses statuses;
    zz::TQuery& q = adapter.Query;
    q.SetSql("select jobid, status from vex_job");
    for (q.Open(); !q.Eof(); q.Next()) {
        statuses[static_cast<int>(q.AsInteger("jobid"))] = zz::Trim(q.AsString("status"));
    }
    q.Close();
    return statuses;
}

std::string CountByState(const Statuses& statuses) {
    std::map<std::string, int> counts;
    for (const auto& [job, status] : statuses) {
        ++counts[status];
    }
    std::string text;
    for (const char* state : {"ejsIdle", "ejsDone", "ejsSent", "ejsError"}) {
        text +=
            (text.empty() ? "" : ", ") + std::string(state) + " " + std::to_string(counts[state]);
    }
    return text;
}

// The step the server was in when killed, from the last job line of its
// output. A job loaded as ejsIdle is generated at its first step and
// delivered at its second; one loaded as ejsDone is delivered at once.
struct Phase {
    std::string name;
    bool deliveryInFlight = false;  // the mail may be out, ejsSent not written
};

Phase PhaseAtKill(const std::vector<std::string>& lines, const Statuses& atStart) {
    static const std::regex jobNumber(R"((?:nr=|JobID=)\[(\d+)\])");
    std::map<int, int> steps;
    Phase phase{"start", false};
    for (const std::string& line : lines) {
        std::smatch match;
        if (!std::regex_search(line, match, jobNumber)) {
            continue;
        }
        const int job = std::stoi(match[1]);
        const auto loaded = atStart.find(job);
        const bool wasIdle = loaded == atStart.end() || loaded->second == "ejsIdle";
        const auto delivering = [&] { return !wasIdle || steps[job] >= 2; };
        if (Contains(line, "Pobieranie danych") || Contains(line, "Poprawnie załadowane")) {
            phase = {"load", false};
        } else if (Contains(line, "Wykonuję zdanie")) {
            ++steps[job];
            phase = delivering() ? Phase{"delivery", true} : Phase{"generation", false};
        } else if (Contains(line, "wykonana pomyślnie") || Contains(line, "Przystepuje")) {
            phase = delivering() ? Phase{"write-back after delivery", true}
                                 : Phase{"write-back after generation", false};
        } else if (Contains(line, "Poprawnie przepisano")) {
            phase = {"between steps", false};
        }
    }
    return phase;
}

void QueueDocuments(HostDatabase& db, int documents) {
    db.Exec(
        "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
        "ftp_user, ftp_pass, zip, konmode) values(1, 'WZ', 'sample_script.php', 'sfEMail', "
        "'odbiorca@klient.example', ' ', 0, ' ', ' ', 'N', 'kmOdb')");
    db.Exec("insert into mat_cfg(parametr, wartosc) values('VEX_AT_OEW', 'T')");
    for (int i = 1; i <= documents; ++i) {
        // The insert trigger queues one job per document.
        db.Exec("insert into mat_oew(dokument, data, kon, typ, sel, dzb, waluta, kurs) values('" +
                Symbol(i) + "', '20260301', 1, 'WZ', 'SPO', 'N', 'PLN', 1)");
        db.Exec(
            "insert into mat_roz(id, poz, sel, cena_netto, cen_brutto, data, kon, ilosc, "
            "dokument, vat, klasa, dzb, lp_) values(" +
            std::to_string(1000 + i) + ", 101, 'SPO', 2.5, 2.63, '20260301', 1, " +
            std::to_string(i) + ", '" + Symbol(i) + "', '5', 'D', 'N', 1)");
    }
}

std::int64_t Waiting(HostDatabase& db) {
    return db.ScalarInt("select count(*) from vex_job where status in ('ejsIdle','ejsDone')");
}

std::int64_t Count(HostDatabase& db, const char* status) {
    return db.ScalarInt(std::string("select count(*) from vex_job where status='") + status + "'");
}

// Seconds per job of each stage in a run without kills.
struct StageCosts {
    double load = 0, generation = 0, delivery = 0;
    double RunFor(std::int64_t idle, std::int64_t done) const {
        return load * static_cast<double>(idle + done) + generation * static_cast<double>(idle) +
               delivery * static_cast<double>(idle + done);
    }
};

// Runs the server until no job waits, timing its stages: from the first load
// to the first step, to every job generated, to every job sent.
StageCosts RunToEnd(HostDatabase& db, const std::string& logFile, Clock::duration limit) {
    const pid_t worker = StartWorker(logFile);
    const auto start = Clock::now();
    WaitForFirstLoad(logFile, limit);
    const auto loading = Clock::now();
    auto stepping = loading, delivering = loading;
    bool stepped = false, generated = false;
    const auto jobs = db.ScalarInt("select count(*) from vex_job");
    while (Waiting(db) > 0 && Clock::now() - start < limit) {
        if (!stepped) {
            for (const std::string& line : ReadLines(logFile)) {
                stepped = stepped || Contains(line, "Wykonuję zdanie");
            }
            stepping = Clock::now();
        }
        if (!generated && Count(db, "ejsIdle") == 0) {
            generated = true;
            delivering = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto done = Clock::now();
    Stop(worker, SIGTERM);
    const double n = static_cast<double>(std::max<std::int64_t>(1, jobs));
    return {Seconds(stepping - loading) / n, Seconds(delivering - stepping) / n,
            Seconds(done - delivering) / n};
}

struct Deliveries {
    int missing = 0;  // documents never mailed
    int twice = 0;    // documents mailed more than once
};

// The first documents among the mails received since firstMail.
Deliveries CountDeliveries(const zz::test::SmtpPeer& smtp, std::size_t firstMail, int documents) {
    const auto all = smtp.Messages();
    const std::vector<zz::test::ReceivedMail> mails(
        all.begin() + static_cast<std::ptrdiff_t>(std::min(firstMail, all.size())), all.end());
    Deliveries counted;
    for (int i = 1; i <= documents; ++i) {
        std::string name = Symbol(i);
        std::replace(name.begin(), name.end(), ' ', '_');
        name += ".txt";
        int seen = 0;
        for (const auto& mail : mails) {
            seen += mail.data.find(name) != std::string::npos;
        }
        counted.missing += seen == 0;
        counted.twice += seen > 1;
    }
    return counted;
}

int CountContaining(const std::vector<std::string>& lines, const char* part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return Contains(l, part); }));
}

// Every job queued again, the server started through the proxy, the link cut
// for the given seconds after the fifth mail went out. True when nothing was
// lost and at most one document was mailed twice.
bool RunCut(HostDatabase& db, zz::test::TcpProxy& proxy, const zz::test::SmtpPeer& smtp,
            const std::string& home, int documents, int seconds) {
    db.Exec("update vex_job set status='ejsIdle', errmsg='', attempts=0, next_try=null");
    const Statuses atStart = ReadStatuses();
    const std::size_t firstMail = smtp.Messages().size();
    const std::string log = home + "cut" + std::to_string(seconds) + ".log";
    const pid_t worker = StartWorker(log);
    const auto until = Clock::now() + std::chrono::minutes(5);
    while (smtp.Messages().size() < firstMail + 5 && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::size_t beforeCut = ReadLines(log).size();
    const Phase phase = PhaseAtKill(ReadLines(log), atStart);
    const auto sentAtCut = smtp.Messages().size() - firstMail;
    proxy.SetMode(zz::test::TcpProxy::Mode::Drop);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    proxy.SetMode(zz::test::TcpProxy::Mode::Forward);
    const auto restored = Clock::now();
    while (Waiting(db) > 0 && Clock::now() - restored < std::chrono::minutes(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double finished = Seconds(Clock::now() - restored);
    Stop(worker, SIGTERM);

    const std::vector<std::string> lines = ReadLines(log);
    const std::vector<std::string> during(
        lines.begin() + static_cast<std::ptrdiff_t>(std::min(beforeCut, lines.size())),
        lines.end());
    const Deliveries delivered = CountDeliveries(smtp, firstMail, documents);
    const auto sent = Count(db, "ejsSent");
    std::printf(
        "cut of %d s after %zu mails, during %s: afterwards %d failed write-back(s), %d cycle(s) "
        "without the database, %d error row(s); all done %.1f s after the link came back; "
        "%lld of %d sent, %zu mails, never delivered %d, delivered twice %d\n",
        seconds, sentAtCut, phase.name.c_str(),
        CountContaining(during, "Błąd uaktualniania statusu"),
        CountContaining(during, "Brak połączenia z bazą danych"), CountContaining(during, "<3>"),
        finished, static_cast<long long>(sent), documents, smtp.Messages().size() - firstMail,
        delivered.missing, delivered.twice);
    return sent == documents && delivered.missing == 0 && delivered.twice <= 1;
}
}  // namespace

int main(int argc, char** argv) {
    const int documents = argc > 1 ? std::atoi(argv[1]) : 200;
    const int kills = argc > 2 ? std::atoi(argv[2]) : 6;
    const int cutDocuments = argc > 3 ? std::atoi(argv[3]) : 150;
    const auto limit = std::chrono::minutes(10);

    zz::bench::BenchHome home("reliability", "sample_script.php");
    setenv("ZAVUZADA_GENERATOR", ZZ_GENERATOR_PROGRAM, 1);  // always the child of this build

    HostDatabase db("reliability");
    zz::test::InstallSchema(db);
    zz::test::SmtpPeer smtp;
    db.PointConfigHere();
    zz::ConfigValues values = zz::AppConfig().Values();
    values.smtpsrv = "127.0.0.1";
    values.smtpport = smtp.Port();
    values.smtpfrom = "serwer@hurtpol.example";
    zz::AppConfig().SetValues(values);
    zz::AppConfig().SaveConfig("config.ini");  // the server reads it
    QueueDocuments(db, documents);
    std::printf("server: %s\nqueued: %lld jobs\n", ZZ_WORKER_PROGRAM,
                static_cast<long long>(db.ScalarInt("select count(*) from vex_job")));

    // 1. The same jobs without kills: what each stage costs per job.
    const StageCosts costs = RunToEnd(db, home.Path() + "calibration.log", limit);
    std::printf(
        "without kills: %.1f s of work = load %.1f ms/job, generation %.1f ms/job, delivery "
        "%.1f ms/job\n",
        costs.RunFor(documents, 0), costs.load * 1000, costs.generation * 1000,
        costs.delivery * 1000);
    db.Exec("update vex_job set status='ejsIdle', errmsg=''");
    const std::size_t firstMail = smtp.Messages().size();

    // 2. Each start killed at a moment drawn over the run it has before it.
    std::mt19937 random(std::random_device{}());
    const auto start = Clock::now();
    Statuses statuses = ReadStatuses();
    int inFlight = 0;
    for (int k = 0; k < kills; ++k) {
        const double run = costs.RunFor(Count(db, "ejsIdle"), Count(db, "ejsDone"));
        const double pause = std::uniform_real_distribution<double>(0.0, run)(random);
        const std::string log = home.Path() + "run" + std::to_string(k + 1) + ".log";
        const pid_t worker = StartWorker(log);
        if (!WaitForFirstLoad(log, std::chrono::minutes(2))) {
            std::printf("kill %d: the server loaded no job within 2 minutes\n", k + 1);
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        Stop(worker, SIGKILL);
        const Phase phase = PhaseAtKill(ReadLines(log), statuses);
        inFlight += phase.deliveryInFlight;
        statuses = ReadStatuses();
        std::printf("kill %d at %.1f s of a %.1f s run: %s; jobs %s\n", k + 1, pause, run,
                    phase.name.c_str(), CountByState(statuses).c_str());
    }
    RunToEnd(db, home.Path() + "final.log", limit);

    const auto sent = db.ScalarInt("select count(*) from vex_job where status='ejsSent'");
    const auto failed = db.ScalarInt(
        "select count(*) from vex_job where status='ejsError' and char_length(errmsg) > 0");
    const auto unexplained = db.ScalarInt("select count(*) from vex_job") - sent - failed;
    const std::size_t mails = smtp.Messages().size() - firstMail;
    const Deliveries delivered = CountDeliveries(smtp, firstMail, documents);
    const int missing = delivered.missing, twice = delivered.twice;
    std::printf(
        "after %d kills: %lld sent, %lld failed with a reason, %lld other; %zu mails; "
        "documents never delivered: %d; delivered more than once: %d (kills during a delivery "
        "or before its write-back: %d); %.1f s\n",
        kills, static_cast<long long>(sent), static_cast<long long>(failed),
        static_cast<long long>(unexplained), mails, missing, twice, inFlight,
        Seconds(Clock::now() - start));
    bool ok = unexplained == 0 && missing == 0 && twice <= inFlight;

    // 3. The database link cut during deliveries.
    if (cutDocuments > 0) {
        auto proxy = zz::test::TcpProxy::ForFirebird();
        values = zz::AppConfig().Values();
        values.databaseip = proxy->Host();
        zz::AppConfig().SetValues(values);
        zz::AppConfig().SaveConfig("config.ini");
        db.Exec("delete from vex_job where jobid > (select min(jobid) from vex_job) + " +
                std::to_string(cutDocuments - 1));
        for (const int seconds : {2, 15}) {
            ok =
                RunCut(db, *proxy, smtp, home.Path(), std::min(documents, cutDocuments), seconds) &&
                ok;
        }
    }
    return ok ? 0 : 1;
}
