// Deliveries that fail for a passing reason are tried again with VEX_RETRY:
// against an SMTP server that is down and comes up, one that refuses for
// good, and one that never comes. The documents of the first attempt are
// kept aside and delivered as they were.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "config/CfgValues.h"
#include "db/DbAdapter.h"
#include "db/Query.h"
#include "engine/ExportJob.h"
#include "engine/ExportWorker.h"
#include "engine/JobTable.h"
#include "engine/RetryPolicy.h"
#include "engine/records/AttemptLog.h"
#include "tests/engine/JobEngineFixture.h"
#include "tests/support/common/WaitUntil.h"
#include "tests/support/peers/MailParse.h"

namespace zz::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Every mail-delivery failure starts the job's error message and its attempt records with this
// prefix; the tests match it with rfind(..., 0), so the server's own reply after it may vary.
constexpr char kMailError[] = "Błąd podczas wysyłania maila, ";

// A port on 127.0.0.1 that nobody listens on (until a test starts a peer there).
int ClosedPort() {
    // Binding to port 0 lets the kernel pick a free loopback port, and getsockname reads back
    // which one. Closing the socket leaves that port unused, so connections to it are refused
    // until a peer binds it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port comes back in network byte order and is converted before use.
    return ntohs(addr.sin_port);
}

// Returns bare file names, sorted. A folder that does not exist gives an empty list, so a removed
// folder and an empty one compare alike.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The test setting of the retry unit for one test.
class RetryUnit {
public:
    // Overwrites any value already set and unsets it on destruction, so the shorter unit holds
    // only within the scope that declares it.
    explicit RetryUnit(const char* ms) { setenv("ZAVUZADA_RETRY_UNIT_MS", ms, 1); }
    ~RetryUnit() { unsetenv("ZAVUZADA_RETRY_UNIT_MS"); }
};

class RetryTest : public JobEngineTest {
protected:
    void SetUp() override {
        JobEngineTest::SetUp();
        // Each test starts with no retry-unit override, no generation marks and no kept documents
        // left by an earlier test.
        unsetenv("ZAVUZADA_RETRY_UNIT_MS");
        fs::remove(Generations());
        fs::remove_all(home_->Path() + "RETRY");
        // Each run of the generator leaves a mark, so a second generation shows.
        WritePlugin("counted.php", "<?php\nfile_put_contents('" + Generations() +
                                       "', 'x', FILE_APPEND);\n"
                                       "file_put_contents($_SERVER['GenerateInfo_Dir'] . "
                                       "'a.txt', \"tekst\\r\\n\");\n");
    }

    static std::string Generations() { return home_->Path() + "generations"; }
    // A waiting job's documents are kept under RETRY/<job id> in the program's home folder.
    static std::string Kept(int job) { return home_->Path() + "RETRY/" + std::to_string(job); }

    // A module that mails through its own server on 127.0.0.1:port.
    int MailModule(int port, bool zip = false) {
        // AddModule gives a plain module; the update then points it at a dedicated SMTP server on
        // the loopback address at the given port.
        const int mod = AddModule(1, "WZ", "counted.php", "sfEMail", zip);
        db_->Exec("update vex_mod set smtp_dedicated='T', smtp_host='127.0.0.1', smtp_port=" +
                  std::to_string(port) +
                  ", smtp_email='serwer@hurtpol.example' where modid=" + std::to_string(mod));
        return mod;
    }
    void SetRetry(const std::string& value) {
        // VEX_RETRY is stored as text; the RetryPolicy test below shows how such text becomes a
        // count.
        db_->Exec("insert into mat_cfg(parametr, wartosc) values('VEX_RETRY', '" + value + "')");
    }
    int Attempts(int job) {
        return static_cast<int>(
            db_->ScalarInt("select attempts from vex_job where jobid=" + std::to_string(job)));
    }
    bool NextTryIsNull(int job) {
        // count(*) is 1 only when the job exists and has no next_try, so a missing job also reads
        // false.
        return db_->ScalarInt("select count(*) from vex_job where next_try is null and jobid=" +
                              std::to_string(job)) == 1;
    }
    // Seconds from now (database clock) to the job's next attempt.
    std::int64_t SecondsToNextTry(int job) {
        // Measured on the database clock, the same clock that set next_try; the integer division
        // drops any fraction of a second.
        return db_->ScalarInt(
            "select cast(datediff(millisecond, current_timestamp, next_try) / 1000 as integer) "
            "from vex_job where jobid=" +
            std::to_string(job));
    }
    // Counts the times the status read "Oczekiwanie na zadania"; the tests treat each one as one
    // passing cycle of the worker, so they can wait for whole cycles rather than for a time.
    int Cycles() {
        int n = 0;
        for (const std::string& text : link_.Statuses()) {
            n += text == "Oczekiwanie na zadania";
        }
        return n;
    }
};

TEST_F(RetryTest, ServerDownForTwoAttemptsDeliversOnceOnTheThird) {
    // Nothing listens on this port at first, so the first two deliveries fail to connect; before
    // the third, the test starts a peer on the same port.
    const int port = ClosedPort();
    // With zipping on, the kept documents form one archive whose name can be followed across
    // attempts.
    MailModule(port, true);
    SetRetry("3");
    const int job = Queue("WZ 1/2026", 1);
    const std::string id = std::to_string(job);
    std::unique_ptr<SmtpPeer> peer;
    std::string archive;

    TExportWorker worker;
    worker.PollIntervalMs = 100;
    worker.Start();
    for (int failed : {1, 2}) {
        SCOPED_TRACE("attempt " + std::to_string(failed));
        // Attempts counts failed deliveries: it reaches 1 and then 2 while the job waits in
        // ejsDone.
        ASSERT_TRUE(WaitUntil([&] { return Attempts(job) == failed; }, 60s));
        EXPECT_EQ(Status(job), "ejsDone");
        EXPECT_EQ(ErrMsg(job).rfind(kMailError, 0), 0u) << ErrMsg(job);
        // One unit (a minute) after the first failure, two after the second.
        const std::int64_t wait = SecondsToNextTry(job);
        EXPECT_GT(wait, (failed - 1) * 60);
        // For failed=2 this means 60 < wait <= 120 seconds, which leaves room for the seconds that
        // pass between the failure and this query.
        EXPECT_LE(wait, failed * 60);

        // Cycles pass without touching the job; its documents wait in its own
        // folder while the temporary folder is emptied.
        const int cycles = Cycles();
        // Three more cycles with the attempt count unchanged show the worker passing over a job
        // whose next_try lies in the future.
        ASSERT_TRUE(WaitUntil([&] { return Cycles() >= cycles + 3; }, 30s));
        EXPECT_EQ(Attempts(job), failed);
        EXPECT_EQ(FilesIn(home_->Path() + "TMP"), std::vector<std::string>{});
        const auto kept = FilesIn(Kept(job));
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].rfind("Dokumenty_", 0), 0u) << kept[0];
        // The archive name is taken from the first failure; the second must show the same name,
        // which proves the documents were not packed again.
        if (failed == 1) {
            archive = kept[0];
        }
        EXPECT_EQ(kept[0], archive) << "packed once";

        if (failed == 2) {
            // The peer takes the port that ClosedPort found free, so the third attempt reaches a
            // server.
            peer = std::make_unique<SmtpPeer>(SmtpPeerOptions{.port = port});
        }
        // The clock moves on to the next attempt.
        db_->Exec("update vex_job set next_try = current_timestamp where jobid=" + id);
    }
    const bool sent = WaitUntil([&] { return Status(job) == "ejsSent"; }, 60s);
    // The worker is stopped before the sent flag is asserted, so a failed wait still ends the
    // worker.
    worker.RequestStop();
    TExportWorker::WakeUp();
    ASSERT_TRUE(worker.WaitFor(60s));
    ASSERT_TRUE(sent) << ErrMsg(job);

    EXPECT_EQ(ErrMsg(job), "");
    // Still 2: only failures are counted, and the successful third delivery adds none.
    EXPECT_EQ(Attempts(job), 2);
    EXPECT_TRUE(NextTryIsNull(job));
    const auto mails = peer->Messages();
    ASSERT_EQ(mails.size(), 1u);
    const auto attachments = ParseMail(mails[0].emlPath).attachments;
    ASSERT_EQ(attachments.size(), 1u);
    // The mailed attachment has the name kept since the first attempt, so the archive went out as
    // it was first packed.
    EXPECT_EQ(attachments[0].fileName, archive);
    std::ifstream counter(Generations());
    // The generator appends one x per run, so a single x means the retries reused the kept
    // documents.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(counter), {}), "x") << "generated once";
    EXPECT_FALSE(fs::exists(Kept(job)));
    // One retry row each, for the second and the third attempt.
    EXPECT_EQ(CountLines("Ponowna próba wysyłki zadania nr=[" + id + "]"), 2);

    // Each attempt has its record, newest first: the sent one, the two failed.
    const std::vector<AttemptRecord> records = ReadJobAttempts(job);
    ASSERT_EQ(records.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Newest first, so index i holds attempt 3 - i; for the sent record, the empty prefix in
        // the error-message check matches any text.
        EXPECT_EQ(records[i].attempt, 3 - i);
        EXPECT_EQ(records[i].kind, "mail");
        EXPECT_EQ(records[i].result, i == 0 ? "sent" : "failed");
        EXPECT_EQ(records[i].errMsg.rfind(i == 0 ? "" : kMailError, 0), 0u) << records[i].errMsg;
    }
    // The stored reply is the peer's 250 line with the queue id it assigned to the mail.
    EXPECT_EQ(records[0].reply, "250 2.0.0 Ok: queued as " + mails[0].queueId);
}

// A 5.1.1 recipient refusal is treated as final: one attempt, the error state, no next_try and
// nothing kept, although VEX_RETRY allows three.
TEST_F(RetryTest, RefusalEndsTheJobAtOnce) {
    SmtpPeer peer({.refuseRecipients = {"odbiorca@klient.example"}});
    MailModule(peer.Port());
    SetRetry("3");
    const int job = Queue("WZ 1/2026", 1);

    RunWorkerUntilIdle();

    EXPECT_EQ(Status(job), "ejsError");
    EXPECT_EQ(ErrMsg(job),
              std::string(kMailError) + "5.1.1 Odbiorca odrzucony: odbiorca@klient.example");
    EXPECT_EQ(Attempts(job), 1);
    EXPECT_TRUE(NextTryIsNull(job));
    EXPECT_EQ(CountLines("Ponowna próba wysyłki"), 0);
    EXPECT_FALSE(fs::exists(Kept(job)));
}

TEST_F(RetryTest, AttemptsUsedUpEndInErrorAndLeaveNothingBehind) {
    // A unit of 20 ms with a limit of 2 puts the retries 20 and 40 ms after the failures, short
    // enough for RunWorkerUntilIdle to see all three attempts, logged as 2 z 3 and 3 z 3.
    RetryUnit unit("20");
    MailModule(ClosedPort());
    SetRetry("2");
    const int job = Queue("WZ 1/2026", 1);
    // Left by a job deleted while it waited for its next attempt.
    fs::create_directories(Kept(999));
    std::ofstream(Kept(999) + "/stary.txt") << "x";

    RunWorkerUntilIdle();

    EXPECT_EQ(Status(job), "ejsError");
    EXPECT_EQ(ErrMsg(job).rfind(kMailError, 0), 0u) << ErrMsg(job);
    EXPECT_EQ(Attempts(job), 3);
    EXPECT_TRUE(NextTryIsNull(job));
    const std::string id = std::to_string(job);
    EXPECT_EQ(CountLines("Ponowna próba wysyłki zadania nr=[" + id + "] (2 z 3)"), 1);
    EXPECT_EQ(CountLines("Ponowna próba wysyłki zadania nr=[" + id + "] (3 z 3)"), 1);
    EXPECT_EQ(CountLines("Ponowna próba wysyłki"), 2);
    std::ifstream counter(Generations());
    // Still one x: the retries do not run the generator again.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(counter), {}), "x");
    // The RETRY folder ends empty: both the used-up job's folder and the stray folder of job 999
    // are gone.
    EXPECT_EQ(FilesIn(home_->Path() + "RETRY"), std::vector<std::string>{});
}

// With VEX_RETRY unset, the limit reads as zero, so the first connection failure ends the job in
// error and nothing is kept.
TEST_F(RetryTest, WithoutVexRetryAPassingFailureEndsTheJobAsBefore) {
    RetryUnit unit("20");
    MailModule(ClosedPort());
    const int job = Queue("WZ 1/2026", 1);

    RunWorkerUntilIdle();

    EXPECT_EQ(Status(job), "ejsError");
    EXPECT_EQ(ErrMsg(job).rfind(kMailError, 0), 0u) << ErrMsg(job);
    EXPECT_EQ(CountLines("Ponowna próba wysyłki"), 0);
    EXPECT_FALSE(fs::exists(Kept(job)));
}

TEST_F(RetryTest, RequeueStartsTheAttemptsAnew) {
    AddModule(1, "WZ", "counted.php", "sfFtp");
    const int job = Queue("WZ 1/2026", 1);
    // Status, attempts and next_try are all set away from their initial values first, so the reset
    // of each one shows.
    db_->Exec(
        "update vex_job set status='ejsError', attempts=4, next_try=current_timestamp "
        "where jobid=" +
        std::to_string(job));
    {
        TDbAdapter adapter{ConfiguredDatabase()};
        ASSERT_TRUE(adapter.Connect());
        RequeueJob(adapter.Query, job);
        adapter.Commit();
    }
    EXPECT_EQ(Status(job), "ejsIdle");
    EXPECT_EQ(Attempts(job), 0);
    EXPECT_TRUE(NextTryIsNull(job));
}

// A dry run of a job that waits for another attempt writes into its own
// folder and leaves the kept documents of the real delivery alone.
TEST_F(RetryTest, DryRunLeavesTheKeptDocumentsOfAWaitingJob) {
    AddModule(1, "WZ", "counted.php", "sfFtp");
    const int job = Queue("WZ 1/2026", 1);
    db_->Exec("update vex_job set status='ejsDone', attempts=1 where jobid=" + std::to_string(job));
    fs::create_directories(Kept(job));
    std::ofstream(Kept(job) + "/kept.txt") << "z pierwszej próby";

    const std::string dry = home_->Path() + "dry/";
    // GenerateInto writes into the folder it is given and leaves the job's status and its folder
    // under RETRY untouched.
    TExportJob(job).GenerateInto(dry);

    EXPECT_EQ(FilesIn(Kept(job)), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(FilesIn(dry), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(Status(job), "ejsDone");
}

TEST(RetryPolicy, DelaysDoubleUpToAnHourAndTheLimitIsAWholeNumber) {
    const std::int64_t minute = 60000;
    // Each failure doubles the delay, 2^(failed-1) units, until it would pass an hour: failure 6
    // gives 32 minutes, and failure 7 would give 64 but is held at 60.
    const std::pair<int, std::int64_t> delays[] = {{1, 1},  {2, 2},  {3, 4},  {4, 8},
                                                   {6, 32}, {7, 60}, {8, 60}, {40, 60}};
    for (const auto& [failed, minutes] : delays) {
        EXPECT_EQ(RetryDelayMs(failed, minute), minutes * minute) << failed;
    }
    // Surrounding spaces are accepted but no other text; an empty, negative, zero or non-numeric
    // value gives 0, and 5000 is cut down to 1000.
    const std::pair<const char*, int> limits[] = {{"3", 3}, {" 2 ", 2}, {"", 0},  {"-1", 0},
                                                  {"x", 0}, {"2x", 0},  {"0", 0}, {"5000", 1000}};
    for (const auto& [text, limit] : limits) {
        EXPECT_EQ(RetryLimit(text), limit) << text;
    }
}

}  // namespace
}  // namespace zz::test
