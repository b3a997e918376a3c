// Delivery lanes against SMTP servers of the test's own: a partner whose
// server answers slowly holds up no one else, each partner gets its mails in
// job order and every job once, and a stop lets the messages on the wire
// finish while the rest waits for the next run.
#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ExportWorker.h"
#include "engine/lanes/DeliveryLanes.h"
#include "tests/engine/JobEngineFixture.h"
#include "tests/support/common/WaitUntil.h"

namespace zz::test {
namespace {

using namespace std::chrono_literals;

// Names its document after the job, so that each mail tells whose it is.
const char* const kJobScript = R"(<?php
preg_match('/zefo_(\d+)\.dbf$/', $_SERVER['ZEFO_FILEFROMVANT'], $m);
file_put_contents($_SERVER['GenerateInfo_Dir'] . 'job_' . $m[1] . '.txt', 'job ' . $m[1]);
)";

class LanesTest : public JobEngineTest {
protected:
    void SetUp() override {
        JobEngineTest::SetUp();
        WritePlugin("job.php", kJobScript);
    }

    // A partner whose module delivers through the partner's own SMTP server.
    void AddPartner(int kon, const std::string& mask, const SmtpPeer& server) {
        db_->Exec(
            "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
            "ftp_user, ftp_pass, zip, konmode, email_subject, email_msg, smtp_dedicated, "
            "smtp_host, smtp_port, smtp_email, smtp_tls) values(" +
            std::to_string(kon) + ", '" + mask +
            "', 'job.php', 'sfEMail', 'odbiorca@partner.example', ' ', 0, ' ', ' ', 'N', "
            "'kmOdb', 'Dokument', 'W załączeniu dokument.', 'T', '127.0.0.1', " +
            std::to_string(server.Port()) + ", 'serwer@hurtpol.example', 'none')");
    }

    std::vector<int> QueueJobs(const std::string& symbol, int kon, int count) {
        std::vector<int> jobs;
        for (int n = 0; n < count; ++n) {
            jobs.push_back(Queue(symbol, kon));
        }
        return jobs;
    }

    int CountStatus(const std::vector<int>& jobs, const std::string& status) {
        return static_cast<int>(std::count_if(jobs.begin(), jobs.end(),
                                              [&](int job) { return Status(job) == status; }));
    }

    static bool AllSent(const std::vector<int>& jobs) {
        return std::all_of(jobs.begin(), jobs.end(), [](int job) {
            return db_->Scalar(
                       "select status from vex_job where "
                       "jobid=" +
                       std::to_string(job)) == "ejsSent";
        });
    }

    // The jobs whose documents the server accepted, in the order of arrival.
    static std::vector<int> JobsMailed(const SmtpPeer& server) {
        static const std::regex document(R"(job_(\d+)\.txt)");
        std::vector<int> jobs;
        for (const ReceivedMail& mail : server.Messages()) {
            std::smatch match;
            jobs.push_back(std::regex_search(mail.data, match, document) ? std::stoi(match[1]) : 0);
        }
        return jobs;
    }

    static bool Stopped(TExportWorker& worker) {
        worker.RequestStop();
        TExportWorker::WakeUp();
        return worker.WaitFor(60s);
    }
};

TEST_F(LanesTest, PartnerWhoseServerDoesNotAnswerHoldsUpOnlyItsOwnMails) {
    SmtpPeer slow({.hold = true});
    SmtpPeer fast;
    AddPartner(1, "WZ", slow);
    AddPartner(2, "FV", fast);
    const std::vector<int> slowJobs = QueueJobs("WZ 1/2026", 1, 3);

    TExportWorker worker;
    worker.PollIntervalMs = 100;
    worker.Start();
    // The slow partner's first message is on the wire and stays unanswered
    // while the other partner's jobs, queued only now, are sent.
    const bool onTheWire = WaitUntil([&] { return slow.Arrived() == 1; }, 60s);
    const std::vector<int> fastJobs = QueueJobs("FV 7/2026", 2, 4);
    const bool fastSent = WaitUntil([&] { return AllSent(fastJobs); }, 60s);
    const std::size_t slowAnswered = slow.Messages().size();
    const std::size_t slowArrived = slow.Arrived();
    slow.Release();
    const bool slowSent = WaitUntil([&] { return AllSent(slowJobs); }, 60s);
    ASSERT_TRUE(Stopped(worker));

    ASSERT_TRUE(onTheWire);
    EXPECT_TRUE(fastSent);
    EXPECT_EQ(slowArrived, 1u);
    EXPECT_EQ(slowAnswered, 0u);
    EXPECT_TRUE(slowSent);
    // Each partner's mails in job order, every job once.
    EXPECT_EQ(JobsMailed(fast), fastJobs);
    EXPECT_EQ(JobsMailed(slow), slowJobs);
}

TEST_F(LanesTest, StopLetsEachLaneFinishTheMessageOnTheWireAndLeavesTheRest) {
    struct Partner {
        int kon;
        const char* mask;
        const char* symbol;
        SmtpPeer server{{.hold = true}};
        std::vector<int> jobs{};
    };
    Partner partners[] = {{1, "WZ", "WZ 1/2026"}, {2, "FV", "FV 7/2026"}, {2, "OF", "OF 4/2026"}};
    // One job on the wire, kWaitingPerLane generated behind it, the last
    // one not generated while its lane has no room.
    const int perPartner = 1 + static_cast<int>(kWaitingPerLane) + 1;
    for (Partner& p : partners) {
        AddPartner(p.kon, p.mask, p.server);
    }
    for (Partner& p : partners) {
        p.jobs = QueueJobs(p.symbol, p.kon, perPartner);
    }
    link_.ClearStatuses();

    TExportWorker worker;
    worker.PollIntervalMs = 100;
    worker.Start();
    // Each lane has its first message on the wire and its other jobs
    // generated as far as it has room; the generation waits.
    const auto all = [&](const std::function<bool(const Partner&)>& holds) {
        return std::all_of(std::begin(partners), std::end(partners), holds);
    };
    const bool sending = WaitUntil(
        [&] {
            return all([&](const Partner& p) {
                return p.server.Arrived() == 1 &&
                       CountStatus(p.jobs, "ejsDone") == 1 + static_cast<int>(kWaitingPerLane);
            });
        },
        60s);
    const std::string status = "Wysyłam dokumenty zadań nr " + std::to_string(partners[0].jobs[0]) +
                               ", " + std::to_string(partners[1].jobs[0]) + ", " +
                               std::to_string(partners[2].jobs[0]);
    const bool shown = WaitUntil(
        [&] {
            const auto statuses = link_.Statuses();
            return !statuses.empty() && statuses.back() == status;
        },
        30s);
    worker.RequestStop();
    for (Partner& p : partners) {
        p.server.Release();
    }
    ASSERT_TRUE(worker.WaitFor(60s));
    ASSERT_TRUE(sending);
    EXPECT_TRUE(shown) << (link_.Statuses().empty() ? "" : link_.Statuses().back());

    for (const Partner& p : partners) {
        SCOPED_TRACE(p.symbol);
        EXPECT_EQ(JobsMailed(p.server), std::vector<int>{p.jobs[0]});
        EXPECT_EQ(Status(p.jobs[0]), "ejsSent");
        const std::vector<int> rest(p.jobs.begin() + 1, p.jobs.end());
        EXPECT_EQ(CountStatus(rest, "ejsDone"), static_cast<int>(kWaitingPerLane));
        EXPECT_EQ(CountStatus(rest, "ejsIdle"), 1);
    }

    // The next run delivers the rest: every job once, in job order.
    RunWorkerUntilIdle();
    for (const Partner& p : partners) {
        SCOPED_TRACE(p.symbol);
        EXPECT_EQ(JobsMailed(p.server), p.jobs);
        EXPECT_TRUE(AllSent(p.jobs));
    }
}

}  // namespace
}  // namespace zz::test
