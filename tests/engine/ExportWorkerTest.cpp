// The worker's cycle against an unreachable and a returning database, and
// wake-ups from another process.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "config/Config.h"
#include "engine/ExportWorker.h"
#include "tests/engine/JobEngineFixture.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/common/WaitUntil.h"
#include "tests/support/peers/MailParse.h"

namespace zz::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST_F(JobEngineTest, UnreachableDatabaseIsReportedEachCycleUntilItReturns) {
    AddModule(1, "WZ", "sample_plugin.so", "sfFtp");
    const ConfigValues good = AppConfig().Values();
    ConfigValues bad = good;
    bad.databaseip = "127.0.0.77";  // loopback address with no server on 3050
    AppConfig().SetValues(bad);

    TExportWorker worker;
    worker.PollIntervalMs = 100;
    worker.Start();
    const std::string missing = "TExportWorker Brak połączenia z bazą danych";
    ASSERT_TRUE(WaitUntil([&] { return CountLines(missing) >= 3; }, 20s));
    EXPECT_GE(CountLines("TDbAdapter Błąd podczas łączenia z bazą danych: Nie można połączyć się "
                         "z hostem=[127.0.0.77:3050]"),
              3);
    const int job = Queue("WZ 1/2026", 1);

    AppConfig().SetValues(good);
    EXPECT_TRUE(WaitUntil([&] { return Status(job) == "ejsSent"; }, 30s)) << ErrMsg(job);
    worker.RequestStop();
    TExportWorker::WakeUp();
    EXPECT_TRUE(worker.WaitFor(30s));
}

TEST_F(JobEngineTest, IdleCyclesLogNothingAfterTheSchemaCheckAndReportWaiting) {
    TExportWorker worker;
    worker.PollIntervalMs = 100;
    link_.ClearStatuses();
    worker.Start();
    ASSERT_TRUE(WaitUntil([&] { return link_.Statuses().size() >= 3; }, 10s));
    worker.RequestStop();
    TExportWorker::WakeUp();
    ASSERT_TRUE(worker.WaitFor(10s));
    // The first cycle on the database says its schema was checked; then nothing.
    EXPECT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(CountLines("Obiekty programu w bazie danych są aktualne"), 1);
    EXPECT_EQ(link_.Statuses().front(), "Oczekiwanie na zadania");
}

TEST_F(JobEngineTest, WakeUpFromAnotherProcessStartsACycleAtOnce) {
    AddModule(1, "WZ", "sample_plugin.so", "sfFtp");
    TExportWorker worker;
    worker.PollIntervalMs = 600000;  // only a wake-up can start the second cycle
    link_.ClearStatuses();
    worker.Start();
    ASSERT_TRUE(WaitUntil([&] { return !link_.Statuses().empty(); }, 10s));
    const int job = Queue("WZ 1/2026", 1);

    const pid_t child = fork();
    if (child == 0) {
        execl(ZZ_WORKER_PROGRAM, ZZ_WORKER_PROGRAM, "--wake", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_TRUE(WaitUntil([&] { return Status(job) == "ejsSent"; }, 60s)) << ErrMsg(job);
    worker.RequestStop();
    TExportWorker::WakeUp();
    EXPECT_TRUE(worker.WaitFor(30s));
}

// A cycle that ends in an error leaves a generated job in hand; the cycles
// without a database that follow must neither drop its documents nor let the
// next poll take the same job a second time.
TEST_F(JobEngineTest, JobHeldAcrossAFailedCycleIsDeliveredOnceWithItsDocuments) {
    const std::string marker = home_->Path() + "generating";
    fs::remove(marker);
    WritePlugin("slow.php",
                "<?php\nfile_put_contents('" + marker +
                    "', 'x');\nsleep(2);\nfile_put_contents($_SERVER['GenerateInfo_Dir'] "
                    ". 'a.txt', 'tekst');\n");
    AddModule(1, "WZ", "slow.php", "sfEMail");
    const int first = Queue("WZ 1/2026", 1);
    const int second = Queue("WZ 2/2026", 1);
    const std::size_t mailsBefore = smtp_->Messages().size();
    const ConfigValues good = AppConfig().Values();
    ConfigValues bad = good;
    bad.databaseip = "127.0.0.77";

    TExportWorker worker;
    worker.PollIntervalMs = 100;
    worker.Start();
    // While the first job generates, the database goes away: its write-back
    // fails and the second job's first step throws, ending the cycle.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(marker); }, 30s));
    AppConfig().SetValues(bad);
    ASSERT_TRUE(WaitUntil(
        [&] { return CountLines("TExportWorker Brak połączenia z bazą danych") >= 2; }, 30s));
    AppConfig().SetValues(good);
    const bool done =
        WaitUntil([&] { return Status(first) == "ejsSent" && Status(second) == "ejsSent"; }, 60s);
    worker.RequestStop();
    TExportWorker::WakeUp();
    ASSERT_TRUE(worker.WaitFor(30s));
    ASSERT_TRUE(done) << ErrMsg(first) << " / " << ErrMsg(second);

    const auto mails = smtp_->Messages();
    ASSERT_EQ(mails.size(), mailsBefore + 2);
    for (std::size_t m = mailsBefore; m < mails.size(); ++m) {
        EXPECT_EQ(ParseMail(mails[m].emlPath).attachments.size(), 1u) << "mail " << m;
    }
}

// A database whose schema lacks the lease table (patches before it only)
// is completed before the first jobs; a lease row that cannot be taken for
// any reason but another live worker is an error of the cycle, not a standby.
TEST_F(JobEngineTest, MissingLeaseIsInstalledOrReportedNeverAStandby) {
    // A database of its own: the suite's has the table's metadata in use.
    struct OwnDatabase {
        std::unique_ptr<HostDatabase> shared = std::move(db_);
        OwnDatabase() {
            db_ = std::make_unique<HostDatabase>("nolease");
            InstallSchema(*db_);
            db_->PointConfigHere();
        }
        ~OwnDatabase() {
            db_ = std::move(shared);
            db_->PointConfigHere();
        }
    } own;
    AddModule(1, "WZ", "sample_plugin.so", "sfEMail");
    // Runs a worker until done() or the limit, then stops it; no status
    // text on the way may be a standby's.
    const auto runWorker = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
        link_.ClearStatuses();
        TExportWorker worker;
        worker.PollIntervalMs = 100;
        worker.Start();
        const bool reached = WaitUntil(done, limit);
        worker.RequestStop();
        TExportWorker::WakeUp();
        EXPECT_TRUE(worker.WaitFor(30s));
        for (const std::string& status : link_.Statuses()) {
            EXPECT_EQ(status.find("Tryb rezerwowy"), std::string::npos) << status;
        }
        return reached;
    };
    {
        SCOPED_TRACE("lease table not installed yet");
        db_->Exec("drop table vex_worker");
        db_->Exec("delete from patches where modul='ZAVUZADA' and id=14");
        const int job = Queue("WZ 1/2026", 1);
        EXPECT_TRUE(runWorker([&] { return Status(job) == "ejsSent"; }, 60s)) << ErrMsg(job);
        EXPECT_EQ(CountLines("Obiekty programu w bazie danych są aktualne"), 1);
        EXPECT_EQ(db_->ScalarInt("select count(*) from vex_worker"), 1);
    }
    {
        SCOPED_TRACE("lease row gone");
        db_->Exec("delete from vex_worker");
        const int job = Queue("WZ 2/2026", 1);
        const std::string error =
            "TExportWorker Brak wiersza blokady pracownika w tabeli VEX_WORKER";
        EXPECT_TRUE(runWorker([&] { return CountLines(error) >= 2; }, 30s));
        db_->Exec("insert into vex_worker(id, owner, host, beat) values(1, '', '', null)");
        EXPECT_EQ(Status(job), "ejsIdle");
    }
}

}  // namespace
}  // namespace zz::test
