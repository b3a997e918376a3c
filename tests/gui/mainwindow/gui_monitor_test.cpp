// The window as a monitor: asked for, or because another process's worker
// holds the database's lease at start-up. Asked for, it runs no worker;
// otherwise its worker stands by and takes over. It names the computer that
// runs the jobs, follows the table by itself, and re-queues.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "GuiFixture.h"
#include "base/WorkDirs.h"
#include "engine/ExportWorker.h"
#include "gui/mainwindow/FMain.h"
#include "gui/mainwindow/JobGrid.h"
#include "gui/mainwindow/StatusPanels.h"

namespace zz::test {
namespace {

std::string ThisHost() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

// A process id that has ended (and been reaped).
pid_t EndedPid() {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

class MonitorTest : public GuiJobsTest {
protected:
    void SetUp() override {
        ResetFixture();
        SetLease("", "", "null");
        boxes_->Answer({});
    }

    void TearDown() override {
        CloseWindow();
        SetLease("", "", "null");
    }

    // beat: an SQL expression for BEAT.
    static void SetLease(const std::string& owner, const std::string& host,
                         const std::string& beat) {
        jobs_->Db().Exec("update VEX_WORKER set OWNER='" + owner + "', HOST='" + host +
                         "', BEAT=" + beat + " where ID=1");
    }

    // Tests of the server mode look at the decision only: its worker stays suspended.
    void Start(TFMain::Mode mode) { OpenWindow(mode); }

    std::string StatusLine() {
        return window_->StatusPanels()->DrawText(1).split('\n').last().toStdString();
    }
};

TEST_F(MonitorTest, AskedForItRunsNoWorkerAndNamesTheComputerRunningTheJobs) {
    SetLease("serwer-b:4242:0badf00d", "serwer-b", "current_timestamp");
    Start(TFMain::Mode::Monitor);
    EXPECT_TRUE(window_->IsMonitor());
    EXPECT_EQ(window_->Worker(), nullptr);
    EXPECT_EQ(StatusLine(), "Stan: Tryb monitora: zadania wykonuje serwer-b");
    // The job views are there as in the server.
    EXPECT_EQ(window_->JobGrid(3)->JobModel()->rowCount(), 4);
    EXPECT_EQ(window_->JobGrid(2)->JobModel()->rowCount(), 3);
}

TEST_F(MonitorTest, AskedForWithoutAnActiveWorkerSaysSo) {
    Start(TFMain::Mode::Monitor);
    EXPECT_EQ(window_->Worker(), nullptr);
    EXPECT_EQ(StatusLine(), "Stan: Tryb monitora: żaden komputer nie wykonuje zadań");
}

TEST_F(MonitorTest, APlainStartBecomesAMonitorOnlyWhenAnotherWorkerIsActive) {
    const std::string here = ThisHost();
    const std::string ended = std::to_string(EndedPid());
    struct Case {
        const char* what;
        std::string owner, host, beat;
        bool monitor;
    };
    const Case cases[] = {
        {"another computer, beating", "serwer-b:77:1", "serwer-b", "current_timestamp", true},
        {"another computer, expired", "serwer-b:77:1", "serwer-b", "current_timestamp - 60.0/86400",
         false},
        {"free", "", "", "null", false},
        {"this computer, a process still running", here + ":" + std::to_string(getppid()) + ":2",
         here, "current_timestamp", true},
        {"this computer, a process that has ended", here + ":" + ended + ":3", here,
         "current_timestamp", false},
        {"this process", here + ":" + std::to_string(getpid()) + ":4", here, "current_timestamp",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLease(c.owner, c.host, c.beat);
        Start(TFMain::Mode::Server);
        EXPECT_EQ(window_->IsMonitor(), c.monitor);
        EXPECT_NE(window_->Worker(), nullptr);  // standing by when another worker is active
        if (c.monitor) {
            EXPECT_EQ(StatusLine(), "Stan: Tryb monitora: zadania wykonuje " + c.host);
        }
        boxes_->Answer({true});
        window_->close();
        window_.reset();
    }
}

TEST_F(MonitorTest, AWindowThatFoundAnotherWorkerStandsByAndTakesOverWhenItsLeaseExpires) {
    SetLease("serwer-b:4242:5", "serwer-b", "current_timestamp");
    window_ = std::make_unique<TFMain>(TFMain::Mode::Server);
    window_->Worker()->PollIntervalMs = 200;
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->FormActivate();
    EXPECT_TRUE(window_->IsMonitor());
    ASSERT_NE(window_->Worker(), nullptr);
    EXPECT_TRUE(WaitUntil(
        [&] { return window_->StatusText() == "Tryb rezerwowy: zadania wykonuje serwer-b"; }));
    EXPECT_EQ(jobs_->Status(1), "ejsIdle");

    // The other worker stops beating: this window's worker runs the jobs
    // (without routing modules their loads fail) and the views follow.
    SetLease("serwer-b:4242:5", "serwer-b", "current_timestamp - 60.0/86400");
    EXPECT_TRUE(
        WaitUntil([&] { return jobs_->Status(1) == "ejsError"; }, std::chrono::seconds(30)));
    EXPECT_TRUE(WaitUntil([&] { return window_->JobGrid(0)->JobModel()->rowCount() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return window_->StatusText() == "Oczekiwanie na zadania"; }));
}

TEST_F(MonitorTest, RequeueAndDeleteWorkAndTheViewsFollowTheTableByThemselves) {
    SetLease("serwer-b:4242:1", "serwer-b", "current_timestamp");
    Start(TFMain::Mode::Monitor);
    window_->Pages()->setCurrentIndex(3);
    TJobGrid* grid = window_->JobGrid(3);
    grid->clearSelection();
    grid->GoToRow(grid->JobModel()->FindJob(8));
    boxes_->Answer({true});
    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_EQ(jobs_->Status(8), "ejsIdle");
    EXPECT_EQ(grid->JobModel()->FindJob(8), -1);
    EXPECT_GE(window_->JobGrid(0)->JobModel()->FindJob(8), 0);

    window_->Pages()->setCurrentIndex(2);
    window_->JobGrid(2)->GoToRow(window_->JobGrid(2)->JobModel()->FindJob(4));
    boxes_->Answer({true});
    QTest::keyClick(window_->JobGrid(2), Qt::Key_Delete);
    EXPECT_EQ(jobs_->Count("JOBID=4"), 0);

    // The worker of the other computer sends job 8 and then stops: no notice
    // reaches this window, its poll finds both.
    jobs_->Db().Exec("update VEX_JOB set STATUS='ejsSent' where JOBID=8");
    SetLease("", "", "null");
    EXPECT_TRUE(WaitUntil([&] { return window_->JobGrid(2)->JobModel()->FindJob(8) >= 0; }));
    EXPECT_TRUE(WaitUntil(
        [&] { return StatusLine() == "Stan: Tryb monitora: żaden komputer nie wykonuje zadań"; }));
}

TEST_F(MonitorTest, ClosingAMonitorLeavesTheWorkingFoldersAlone) {
    // A service of the same program folder may be working in them.
    const std::string folder = GetTmpDir() + "job-of-the-service/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "doc.txt") << "w pracy";
    Start(TFMain::Mode::Monitor);
    boxes_->Answer({true});
    EXPECT_TRUE(window_->close());
    window_.reset();
    EXPECT_TRUE(std::filesystem::exists(folder + "doc.txt"));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zz::test
