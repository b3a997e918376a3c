// The worker's cycle against an unreachable and a returning database, and
// wake-ups from another process.
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "config/Config.h"
#include "engine/ExportWorker.h"
#include "tests/engine/JobEngineFixture.h"

namespace zz::test {
namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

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

TEST_F(JobEngineTest, IdleCycleLogsNothingAndReportsWaiting) {
    TExportWorker worker;
    worker.PollIntervalMs = 100;
    link_.ClearStatuses();
    worker.Start();
    ASSERT_TRUE(WaitUntil([&] { return link_.Statuses().size() >= 2; }, 10s));
    worker.RequestStop();
    TExportWorker::WakeUp();
    ASSERT_TRUE(worker.WaitFor(10s));
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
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

}  // namespace
}  // namespace zz::test
