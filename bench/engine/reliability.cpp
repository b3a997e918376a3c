// Reliability run: the documents queued for three partners, each with an
// SMTP server of its own, answering a message at once, after 30 ms and after
// 60 ms: the server generates the first partner's jobs while the others'
// wait for their lanes and the lanes deliver side by side; zavuzada-server
// killed with SIGKILL at random moments spread over the whole run and
// started again. Afterwards every job must be ejsSent, or ejsError with a
// reason, and every document must have reached its partner at least once; a
// document may arrive twice only when a kill hit its delivery before the
// ejsSent write-back.
//
// A first run without kills measures what a job costs. Each start after a
// kill begins again with the jobs not yet sent, so each kill is drawn over
// the first half of the run that start has before it (so that the next start
// still has every kind of work to hit), counted from its first load (a
// restarted server first waits out the killed one's lease). Each kill
// reports where it hit, from the server's last status line and the job
// states after it: the job being generated, the generated jobs waiting for
// a lane, and the deliveries under way in the lanes; and the jobs in each
// state.
//
// Then the link to the database is cut for 2 s and for 15 s (a proxy of its
// own between the server and Firebird closes every connection and refuses new
// ones) after the fifth mail of a run of cutDocuments jobs: nothing may be
// lost and a document mailed twice only when its delivery was under way at
// the cut. Each cut reports what it hit and what the server logged meanwhile.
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
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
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

// Where a kill or a cut hit, from the server's last status line ("Wykonuję
// zadanie nr 13; wysyłam dokumenty zadań nr 12, 15") and the job states
// read after it.
struct Phase {
    std::string status;  // the last status line; empty when none
    std::optional<int> generating;
    std::set<int> delivering;  // the mails may be out, ejsSent not written
    int waiting = 0;           // generated (ejsDone), not being delivered

    std::string Text() const {
        std::string text;
        const auto add = [&text](const std::string& part) {
            text += (text.empty() ? "" : ", ") + part;
        };
        if (generating) {
            add("load or generation of job " + std::to_string(*generating));
        }
        if (waiting > 0) {
            add(std::to_string(waiting) + " generated job(s) waiting for a lane");
        }
        if (!delivering.empty()) {
            std::string jobs;
            for (const int job : delivering) {
                jobs += (jobs.empty() ? "" : " ") + std::to_string(job);
            }
            add("delivery in " + std::to_string(delivering.size()) + " lane(s) (" + jobs + ")");
        }
        if (!text.empty()) {
            return text;
        }
        return status.empty() ? "start (no job step yet)" : "no job step (\"" + status + "\")";
    }
};

std::vector<int> Numbers(const std::string& text) {
    static const std::regex number(R"(\d+)");
    std::vector<int> numbers;
    for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it) {
        numbers.push_back(std::stoi(it->str()));
    }
    return numbers;
}

Phase PhaseAt(const std::vector<std::string>& lines, const Statuses& after) {
    Phase phase;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const std::size_t at = line->find("[Stan] ");
        if (at == std::string::npos) {
            continue;
        }
        const std::string text = line->substr(at + 7);
        phase.status = text;
        const std::size_t making = text.find("Wykonuję zadanie nr ");
        const std::size_t sending = text.find("ysyłam dokumenty zada");
        if (making != std::string::npos) {
            phase.generating = Numbers(text.substr(making, sending - making)).at(0);
        }
        if (sending != std::string::npos) {
            for (const int job : Numbers(text.substr(sending))) {
                phase.delivering.insert(job);
            }
        }
        break;
    }
    for (const auto& [job, state] : after) {
        phase.waiting += state == "ejsDone" && !phase.delivering.contains(job);
    }
    return phase;
}

constexpr int kPartners = 3;

// The partners' SMTP servers, answering a message at once, after 30 ms and
// after 60 ms.
class Partners {
public:
    Partners() {
        for (int k = 0; k < kPartners; ++k) {
            servers_.push_back(std::make_unique<zz::test::SmtpPeer>(
                zz::test::SmtpPeerOptions{.replyDelay = 0.03 * k}));
        }
    }
    const zz::test::SmtpPeer& Server(int k) const { return *servers_[k]; }

    // Mails received so far, per server.
    std::vector<std::size_t> Marks() const {
        std::vector<std::size_t> marks;
        for (const auto& server : servers_) {
            marks.push_back(server->Messages().size());
        }
        return marks;
    }
    std::size_t Count() const {
        std::size_t count = 0;
        for (const std::size_t mails : Marks()) {
            count += mails;
        }
        return count;
    }
    // The mails received since marks.
    std::vector<zz::test::ReceivedMail> Since(const std::vector<std::size_t>& marks) const {
        std::vector<zz::test::ReceivedMail> mails;
        for (std::size_t k = 0; k < servers_.size(); ++k) {
            const auto all = servers_[k]->Messages();
            mails.insert(mails.end(),
                         all.begin() + static_cast<std::ptrdiff_t>(std::min(marks[k], all.size())),
                         all.end());
        }
        return mails;
    }

private:
    std::vector<std::unique_ptr<zz::test::SmtpPeer>> servers_;
};

// Document i is for customer 1 + i % kPartners, whose module mails through
// the partner's own server.
void QueueDocuments(HostDatabase& db, const Partners& partners, int documents) {
    for (int kon = 3; kon <= kPartners; ++kon) {
        db.Exec("insert into mat_odb(id, logo, nazwa) values(" + std::to_string(kon) + ", 'P" +
                std::to_string(kon) + "', 'Partner " + std::to_string(kon) + "')");
    }
    for (int k = 0; k < kPartners; ++k) {
        db.Exec(
            "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
            "ftp_user, ftp_pass, zip, konmode, smtp_dedicated, smtp_host, smtp_port, smtp_email, "
            "smtp_tls) values(" +
            std::to_string(k + 1) +
            ", 'WZ', 'sample_script.php', 'sfEMail', 'odbiorca@partner.example', ' ', 0, ' ', ' ', "
            "'N', 'kmOdb', 'T', '127.0.0.1', " +
            std::to_string(partners.Server(k).Port()) + ", 'serwer@hurtpol.example', 'none')");
    }
    db.Exec("insert into mat_cfg(parametr, wartosc) values('VEX_AT_OEW', 'T')");
    for (int i = 1; i <= documents; ++i) {
        const std::string kon = std::to_string(1 + i % kPartners);
        // The insert trigger queues one job per document.
        db.Exec("insert into mat_oew(dokument, data, kon, typ, sel, dzb, waluta, kurs) values('" +
                Symbol(i) + "', '20260301', " + kon + ", 'WZ', 'SPO', 'N', 'PLN', 1)");
        db.Exec(
            "insert into mat_roz(id, poz, sel, cena_netto, cen_brutto, data, kon, ilosc, "
            "dokument, vat, klasa, dzb, lp_) values(" +
            std::to_string(1000 + i) + ", 101, 'SPO', 2.5, 2.63, '20260301', " + kon + ", " +
            std::to_string(i) + ", '" + Symbol(i) + "', '5', 'D', 'N', 1)");
    }
}

std::int64_t Waiting(HostDatabase& db) {
    return db.ScalarInt("select count(*) from vex_job where status in ('ejsIdle','ejsDone')");
}

std::int64_t Count(HostDatabase& db, const char* status) {
    return db.ScalarInt(std::string("select count(*) from vex_job where status='") + status + "'");
}

// Seconds per job of a run without kills, generation and delivery side by side.
struct RunCost {
    double perJob = 0;
    double RunFor(std::int64_t idle, std::int64_t done) const {
        return perJob * static_cast<double>(idle + done);
    }
};

// Runs the server until no job waits, timed from its first load.
RunCost RunToEnd(HostDatabase& db, const std::string& logFile, Clock::duration limit) {
    const pid_t worker = StartWorker(logFile);
    const auto start = Clock::now();
    WaitForFirstLoad(logFile, limit);
    const auto loading = Clock::now();
    const auto jobs = Waiting(db);
    while (Waiting(db) > 0 && Clock::now() - start < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto done = Clock::now();
    Stop(worker, SIGTERM);
    return {Seconds(done - loading) / static_cast<double>(std::max<std::int64_t>(1, jobs))};
}

struct Deliveries {
    int missing = 0;  // documents never mailed
    int twice = 0;    // documents mailed more than once
};

// The documents 1..documents among mails.
Deliveries CountDeliveries(const std::vector<zz::test::ReceivedMail>& mails, int documents) {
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
// lost and no document was mailed twice but those being delivered at the cut
// (at least one is allowed for).
bool RunCut(HostDatabase& db, zz::test::TcpProxy& proxy, const Partners& partners,
            const std::string& home, int documents, int seconds) {
    db.Exec("update vex_job set status='ejsIdle', errmsg='', attempts=0, next_try=null");
    const std::vector<std::size_t> marks = partners.Marks();
    const std::size_t firstMail = partners.Count();
    const std::string log = home + "cut" + std::to_string(seconds) + ".log";
    const pid_t worker = StartWorker(log);
    const auto until = Clock::now() + std::chrono::minutes(5);
    while (partners.Count() < firstMail + 5 && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::size_t beforeCut = ReadLines(log).size();
    const auto sentAtCut = partners.Count() - firstMail;
    proxy.SetMode(zz::test::TcpProxy::Mode::Drop);
    const Phase phase = PhaseAt(ReadLines(log), {});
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
    const Deliveries delivered = CountDeliveries(partners.Since(marks), documents);
    const auto sent = Count(db, "ejsSent");
    std::printf(
        "cut of %d s after %zu mails, during %s: afterwards %d failed write-back(s), %d cycle(s) "
        "without the database, %d error row(s); all done %.1f s after the link came back; "
        "%lld of %d sent, %zu mails, never delivered %d, delivered twice %d\n",
        seconds, sentAtCut, phase.Text().c_str(),
        CountContaining(during, "Błąd uaktualniania statusu"),
        CountContaining(during, "Brak połączenia z bazą danych"), CountContaining(during, "<3>"),
        finished, static_cast<long long>(sent), documents, partners.Count() - firstMail,
        delivered.missing, delivered.twice);
    const int allowed = std::max<int>(1, static_cast<int>(phase.delivering.size()));
    return sent == documents && delivered.missing == 0 && delivered.twice <= allowed;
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
    zz::test::SmtpPeer global;
    Partners partners;
    db.PointConfigHere();
    zz::ConfigValues values = zz::AppConfig().Values();
    values.smtpsrv = "127.0.0.1";
    values.smtpport = global.Port();
    values.smtpfrom = "serwer@hurtpol.example";
    zz::AppConfig().SetValues(values);
    zz::AppConfig().SaveConfig("config.ini");  // the server reads it
    QueueDocuments(db, partners, documents);
    std::printf(
        "server: %s\nqueued: %lld jobs for %d partners, their servers answering at once, "
        "after 30 ms and after 60 ms; %d delivery lanes\n",
        ZZ_WORKER_PROGRAM, static_cast<long long>(db.ScalarInt("select count(*) from vex_job")),
        kPartners, values.deliverylanes);

    // 1. The same jobs without kills: what a job costs.
    const RunCost cost = RunToEnd(db, home.Path() + "calibration.log", limit);
    std::printf("without kills: %.1f s of work, %.1f ms/job\n", cost.RunFor(documents, 0),
                cost.perJob * 1000);
    db.Exec("update vex_job set status='ejsIdle', errmsg=''");
    const std::vector<std::size_t> marks = partners.Marks();

    // 2. Each start killed at a moment drawn over the first half of the run it
    // has before it: the next start still has every kind of work to hit.
    std::mt19937 random(std::random_device{}());
    const auto start = Clock::now();
    Statuses statuses = ReadStatuses();
    int inFlight = 0;
    int generating = 0, waiting = 0, severalLanes = 0;
    for (int k = 0; k < kills; ++k) {
        if (Waiting(db) == 0) {
            std::printf("every job was sent before kill %d\n", k + 1);
            break;
        }
        const double run = cost.RunFor(Count(db, "ejsIdle"), Count(db, "ejsDone"));
        const double pause = std::uniform_real_distribution<double>(0.0, run / 2)(random);
        const std::string log = home.Path() + "run" + std::to_string(k + 1) + ".log";
        const pid_t worker = StartWorker(log);
        if (!WaitForFirstLoad(log, std::chrono::minutes(2))) {
            std::printf("kill %d: the server loaded no job within 2 minutes\n", k + 1);
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        Stop(worker, SIGKILL);
        statuses = ReadStatuses();
        const Phase phase = PhaseAt(ReadLines(log), statuses);
        inFlight += static_cast<int>(phase.delivering.size());
        generating += phase.generating.has_value();
        waiting += phase.waiting > 0;
        severalLanes += phase.delivering.size() > 1;
        std::printf("kill %d at %.1f s of a %.1f s run: %s; jobs %s\n", k + 1, pause, run,
                    phase.Text().c_str(), CountByState(statuses).c_str());
    }
    std::printf(
        "kills during a load or generation: %d, with generated jobs waiting for a lane: %d, "
        "during deliveries in several lanes: %d\n",
        generating, waiting, severalLanes);
    RunToEnd(db, home.Path() + "final.log", limit);

    const auto sent = db.ScalarInt("select count(*) from vex_job where status='ejsSent'");
    const auto failed = db.ScalarInt(
        "select count(*) from vex_job where status='ejsError' and char_length(errmsg) > 0");
    const auto unexplained = db.ScalarInt("select count(*) from vex_job") - sent - failed;
    const std::vector<zz::test::ReceivedMail> mails = partners.Since(marks);
    const Deliveries delivered = CountDeliveries(mails, documents);
    const int missing = delivered.missing, twice = delivered.twice;
    std::printf(
        "after %d kills: %lld sent, %lld failed with a reason, %lld other; %zu mails; "
        "documents never delivered: %d; delivered more than once: %d (deliveries under way "
        "at the kills: %d); %.1f s\n",
        kills, static_cast<long long>(sent), static_cast<long long>(failed),
        static_cast<long long>(unexplained), mails.size(), missing, twice, inFlight,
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
            ok = RunCut(db, *proxy, partners, home.Path(), std::min(documents, cutDocuments),
                        seconds) &&
                 ok;
        }
    }
    return ok ? 0 : 1;
}
