// The proof of delivery through the server as a process: --resend sends the
// kept message again and leaves the job sent; a server killed between the
// send and the write-back leaves its record begun, which the next run
// reports as a possible duplicate while it delivers the job again.
#include <signal.h>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/programs/ServerFixture.h"
#include "tests/programs/ServerProcess.h"
#include "tests/support/common/WaitUntil.h"

namespace zz::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class DeliveryRecordsServerTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        db_->Exec("delete from vex_attempt");
        fs::remove_all(Home() + "ARCHIVE");
    }
    void TearDown() override { WriteConfig(Home(), ValuesFor(*db_, smtp_->Port())); }

    // Runs the server until no job waits, then stops it; its output.
    std::string RunUntilIdle(const std::string& name) {
        ServerProcess server(Home(), name);
        EXPECT_TRUE(WaitUntil([&] { return Waiting() == 0; }, 120s)) << server.Output();
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(60s), std::optional<int>(0)) << server.Output();
        return server.Output();
    }
    std::string JobId() { return db_->Scalar("select max(jobid) from vex_job"); }
    std::string Records(const std::string& job) {
        return db_->Scalar(
            "select list(attempt || ' ' || kind || ' ' || result, ', ') from "
            "(select attempt, kind, result from vex_attempt where jobid=" +
            job + " order by attemptid)");
    }
};

TEST_F(DeliveryRecordsServerTest, ResendSendsTheKeptMessageAgainAndTheJobStaysSent) {
    AddModule("job.php");
    QueueJobs(1);
    RunUntilIdle("first");
    const std::string job = JobId();
    ASSERT_EQ(db_->Scalar("select status from vex_job where jobid=" + job), "ejsSent");
    ASSERT_EQ(NewMails(), 1u);

    const CommandResult resent = RunServerCommand(Home(), {"--resend", job});
    EXPECT_EQ(resent.code, 0) << resent.output;
    const auto mails = smtp_->Messages();
    ASSERT_EQ(NewMails(), 2u);
    EXPECT_EQ(mails.back().data, mails[mails.size() - 2].data) << "the same MIME text";
    EXPECT_NE(resent.output.find("Próba 2 (smtp 127.0.0.1:" + std::to_string(smtp_->Port()) +
                                 ", do: odbiorca@klient.example): sent, 250 2.0.0 Ok: queued as " +
                                 mails.back().queueId),
              std::string::npos)
        << resent.output;
    EXPECT_EQ(Records(job), "1 mail sent, 2 resend sent");
    EXPECT_EQ(db_->Scalar("select status from vex_job where jobid=" + job), "ejsSent");
    // The job's history for a person: newest first, with the server's reply.
    const std::string history = RunServerCommand(Home(), {"--status", job}).output;
    const auto resend = history.find("  2. resend ");
    const auto mail = history.find("  1. mail ");
    EXPECT_TRUE(resend != std::string::npos && mail != std::string::npos && resend < mail)
        << history;
    EXPECT_NE(history.find("; odpowiedź serwera: 250 2.0.0 Ok: queued as " + mails.back().queueId),
              std::string::npos)
        << history;

    // Pruned: refused, nothing sent, nothing recorded, the job as it was.
    fs::remove_all(Home() + "ARCHIVE");
    const CommandResult refused = RunServerCommand(Home(), {"--resend", job});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.output.find("Zachowana kopia wysłanych danych zadania JobID=[" + job + "] ("),
              std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find(") została już usunięta (archivedays=30): można je tylko "
                                  "zakolejkować ponownie (z generowaniem)"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(NewMails(), 2u);
    EXPECT_NE(RunServerCommand(Home(), {"--status", job}).output.find(" (usunięta)"),
              std::string::npos);
    EXPECT_EQ(Records(job), "1 mail sent, 2 resend sent");
    EXPECT_EQ(db_->Scalar("select status from vex_job where jobid=" + job), "ejsSent");
}

TEST_F(DeliveryRecordsServerTest, AKillBetweenSendAndWriteBackLeavesTheRecordBegunForTheNextRun) {
    SmtpPeer held({.hold = true});
    WriteConfig(Home(), ValuesFor(*db_, held.Port()));
    AddModule("job.php");
    QueueJobs(1);
    const std::string job = JobId();
    {
        ServerProcess server(Home(), "killed");
        ASSERT_TRUE(WaitUntil([&] { return held.Arrived() == 1; }, 120s)) << server.Output();
        // The message is on the wire, the server holds its reply; the
        // record was begun and committed before.
        EXPECT_EQ(Records(job), "1 mail begun");
        server.SignalGroup(SIGKILL);
        server.Wait(30s);
    }
    held.Release();
    EXPECT_EQ(Records(job), "1 mail begun");
    EXPECT_EQ(db_->Scalar("select status from vex_job where jobid=" + job), "ejsDone");

    db_->Exec("update vex_worker set owner='', host='', beat=null");  // the killed one's lease
    const std::string output = RunUntilIdle("next");
    EXPECT_NE(output.find("Próba wysyłki nr 1 zadania JobID=[" + job + "] z "), std::string::npos)
        << output;
    EXPECT_NE(output.find(" została przerwana przed zapisem wyniku: odbiorca mógł otrzymać "
                          "dokumenty, ta wysyłka może być duplikatem"),
              std::string::npos)
        << output;
    EXPECT_EQ(db_->Scalar("select status from vex_job where jobid=" + job), "ejsSent");
    EXPECT_EQ(held.Messages().size(), 1u) << "delivered again, as before the records";
    EXPECT_EQ(Records(job), "1 mail interrupted, 2 mail sent");
}

}  // namespace
}  // namespace zz::test
