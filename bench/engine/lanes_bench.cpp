// Delivery lanes: do partners wait for each other, and does a backlog start
// at once?
//
// (a) Four partners, each with an SMTP server of its own that answers every
//     message after 50 ms; `jobs` jobs spread over them in turn. The worker
//     with deliverylanes=1 and with deliverylanes=4, from its start to the
//     last job sent: jobs/s and the ratio (goal: at least 3).
// (b) A partner whose server answers after 2 s, with 20 jobs queued first,
//     and a partner whose server answers at once: once the slow partner's
//     first message is on the wire, the fast partner's 20 jobs are queued;
//     the time from their commit to the fast partner's last mail (goal:
//     within 1 s) and how many of the slow partner's mails came meanwhile.
// (c) A backlog of `backlog` waiting jobs for one fast partner: from the
//     worker's start to the first mail (goal: within 1 s), the most working
//     folders seen in TMP/ against the bound, the whole run in jobs/s.
//
//   lanes_bench [jobs=200] [backlog=10000]
// The worker runs in this process with the native sample generator; the
// SMTP servers are peers on 127.0.0.1; needs the Firebird server on
// 127.0.0.1:3050.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/MailBenchSetup.h"
#include "config/Config.h"
#include "engine/ExportWorker.h"
#include "engine/lanes/DeliveryLanes.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/peers/SmtpPeer.h"

namespace {

using zz::bench::Clock;
using zz::bench::Ms;
using zz::test::HostDatabase;
using zz::test::SmtpPeer;
using namespace std::chrono_literals;

constexpr int kPartners = 4;

// The partners' modules: customer kon's "WZ" documents mailed through the
// partner's own server.
void SetPartners(HostDatabase& db, const std::vector<const SmtpPeer*>& servers) {
    db.Exec("delete from vex_mod");
    for (std::size_t k = 0; k < servers.size(); ++k) {
        db.Exec(
            "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
            "ftp_user, ftp_pass, zip, konmode, email_subject, email_msg, smtp_dedicated, "
            "smtp_host, smtp_port, smtp_email, smtp_tls) values(" +
            std::to_string(k + 1) +
            ", 'WZ', 'sample_plugin.so', 'sfEMail', 'odbiorca@partner.example', ' ', 0, ' ', ' ', "
            "'N', 'kmOdb', 'Dokument', 'W załączeniu dokument.', 'T', '127.0.0.1', " +
            std::to_string(servers[k]->Port()) + ", 'serwer@hurtpol.example', 'none')");
    }
}

// count jobs in one transaction, for the customers first..first+partners-1 in turn.
void Queue(HostDatabase& db, int count, int first, int partners) {
    db.Exec(
        "execute block as\r\n"
        "declare variable i integer;\r\n"
        "begin\r\n"
        "  i = 0;\r\n"
        "  while (i < " +
        std::to_string(count) +
        ") do\r\n"
        "  begin\r\n"
        "    execute procedure prc_vex_dokinsert('WZ 1/2026', " +
        std::to_string(first) + " + mod(:i, " + std::to_string(partners) +
        "));\r\n"
        "    i = i + 1;\r\n"
        "  end\r\n"
        "end");
}

std::int64_t Waiting(HostDatabase& db) {
    return db.ScalarInt("select count(*) from vex_job where status in ('ejsIdle','ejsDone')");
}

// The server has answered (and stored) at least n messages.
bool Mailed(const SmtpPeer& server, int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.eml", n);
    return std::filesystem::exists(server.Folder() + name);
}

void SetLanes(int lanes) {
    zz::ConfigValues values = zz::AppConfig().Values();
    values.deliverylanes = lanes;
    zz::AppConfig().SetValues(values);
}

// A worker of this process, stopped in order at the end.
class Worker {
public:
    Worker() {
        worker_.PollIntervalMs = 3000;
        worker_.Start();
    }
    ~Worker() {
        worker_.RequestStop();
        zz::TExportWorker::WakeUp();
        worker_.WaitFor(std::chrono::minutes(5));
    }

private:
    zz::TExportWorker worker_;
};

// Seconds from the worker's start until no job waits.
double RunToEnd(HostDatabase& db, Clock::duration limit) {
    const auto start = Clock::now();
    Worker worker;
    while (Waiting(db) > 0 && Clock::now() - start < limit) {
        std::this_thread::sleep_for(10ms);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Throughput(HostDatabase& db, int jobs, int lanes) {
    db.Exec("delete from vex_job");
    SetLanes(lanes);
    Queue(db, jobs, 1, kPartners);
    const double seconds = RunToEnd(db, 10min);
    const auto sent = db.ScalarInt("select count(*) from vex_job where status='ejsSent'");
    const double rate = static_cast<double>(sent) / seconds;
    std::printf("  deliverylanes=%d: %lld of %d sent in %.2f s, %.1f jobs/s\n", lanes,
                static_cast<long long>(sent), jobs, seconds, rate);
    return rate;
}

// The most folders TMP/ held, looked at every few milliseconds.
class FolderWatch {
public:
    explicit FolderWatch(std::string folder)
        : folder_(std::move(folder)), thread_([this] { Run(); }) {}
    ~FolderWatch() {
        stop_ = true;
        thread_.join();
    }
    std::size_t Most() const { return most_; }

private:
    void Run() {
        while (!stop_) {
            std::size_t folders = 0;
            std::error_code error;
            for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end;
                 it.increment(error)) {
                folders += it->is_directory(error);
            }
            most_ = std::max<std::size_t>(most_, folders);
            std::this_thread::sleep_for(2ms);
        }
    }

    std::string folder_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> most_{0};
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes, also into a file
    const int jobs = argc > 1 ? std::atoi(argv[1]) : 200;
    const int backlog = argc > 2 ? std::atoi(argv[2]) : 10000;

    zz::bench::BenchHome home("lanes", "sample_plugin.so");
    HostDatabase db("bench-lanes");
    zz::test::InstallSchema(db);
    db.PointConfigHere();
    // Customers 3 and 4 beside the fixture's two, partners of their own.
    for (int kon = 3; kon <= kPartners; ++kon) {
        db.Exec("insert into mat_odb(id, logo, nazwa) values(" + std::to_string(kon) + ", 'P" +
                std::to_string(kon) + "', 'Partner " + std::to_string(kon) + "')");
    }
    SmtpPeer global;
    zz::ConfigValues values = zz::AppConfig().Values();
    values.smtpsrv = "127.0.0.1";
    values.smtpport = global.Port();
    values.smtpfrom = "serwer@hurtpol.example";
    zz::AppConfig().SetValues(values);
    bool ok = true;

    // (a)
    if (jobs > 0) {
        std::printf("(a) %d jobs for %d partners, each server answering after 50 ms\n", jobs,
                    kPartners);
        std::vector<std::unique_ptr<SmtpPeer>> servers;
        std::vector<const SmtpPeer*> partners;
        for (int k = 0; k < kPartners; ++k) {
            servers.push_back(
                std::make_unique<SmtpPeer>(zz::test::SmtpPeerOptions{.replyDelay = 0.05}));
            partners.push_back(servers.back().get());
        }
        SetPartners(db, partners);
        const double one = Throughput(db, jobs, 1);
        const double four = Throughput(db, jobs, 4);
        const double ratio = four / one;
        std::printf("  ratio deliverylanes=4 / deliverylanes=1: %.2f (goal >= 3)\n", ratio);
        ok = ok && ratio >= 3;
    }

    // (b)
    {
        constexpr int kEach = 20;
        std::printf(
            "(b) %d jobs for a partner answering after 2 s, then %d for one answering "
            "at once\n",
            kEach, kEach);
        db.Exec("delete from vex_job");
        SetLanes(zz::kDefaultDeliveryLanes);
        SmtpPeer slow({.replyDelay = 2});
        SmtpPeer fast;
        SetPartners(db, {&slow, &fast});
        Queue(db, kEach, 1, 1);
        Worker worker;
        while (slow.Arrived() == 0) {
            std::this_thread::sleep_for(2ms);
        }
        const auto queued = Clock::now();
        Queue(db, kEach, 2, 1);
        // The database's event wakes the worker too; where event connections
        // cannot be made, the poll would after up to 3 s. The local wake-up
        // keeps that out of the figure.
        zz::TExportWorker::WakeUp();
        const auto committed = Clock::now();
        while (!Mailed(fast, kEach) && Clock::now() - queued < 5min) {
            std::this_thread::sleep_for(2ms);
        }
        const double last = Ms(Clock::now() - committed);
        std::printf(
            "  the fast partner's last mail %.0f ms after its jobs were queued (goal <= "
            "1000 ms); the slow partner's mails meanwhile: %zu of %d\n",
            last, slow.Messages().size(), kEach);
        ok = ok && last <= 1000;
    }

    // (c)
    if (backlog > 0) {
        std::printf("(c) a backlog of %d waiting jobs for one partner answering at once\n",
                    backlog);
        db.Exec("delete from vex_job");
        SmtpPeer partner;
        SetPartners(db, {&partner});
        for (int queued = 0; queued < backlog; queued += 10000) {
            Queue(db, std::min(10000, backlog - queued), 1, 1);
        }
        const std::size_t bound = zz::WorkingFoldersBound(zz::kDefaultDeliveryLanes);
        FolderWatch watch(home.Path() + "TMP/");
        const auto start = Clock::now();
        double first = 0;
        double seconds = 0;
        {
            Worker worker;
            while (!Mailed(partner, 1) && Clock::now() - start < 5min) {
                std::this_thread::sleep_for(1ms);
            }
            first = Ms(Clock::now() - start);
            while (Waiting(db) > 0 && Clock::now() - start < 30min) {
                std::this_thread::sleep_for(50ms);
            }
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        const auto sent = db.ScalarInt("select count(*) from vex_job where status='ejsSent'");
        std::printf(
            "  first mail %.0f ms after the worker started (goal <= 1000 ms); at most %zu "
            "working folders in TMP/ (bound %zu); %lld sent in %.1f s, %.1f jobs/s\n",
            first, watch.Most(), bound, static_cast<long long>(sent), seconds,
            static_cast<double>(sent) / seconds);
        ok = ok && first <= 1000 && watch.Most() <= bound && sent == backlog;
    }
    std::printf("%s\n", ok ? "all goals met" : "a goal was missed");
    return ok ? 0 : 1;
}
