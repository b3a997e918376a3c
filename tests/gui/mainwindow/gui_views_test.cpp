// What keeps the window's cost apart from the table's history: job views
// that read a page at a time and more as the operator scrolls, refreshes
// that keep the rows read, the selection and the current row, the log view
// that takes over only new rows, and calls of the worker that never wait
// for the GUI thread.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <thread>

#include "GuiFixture.h"
#include "base/EventLog.h"
#include "gui/mainwindow/FMain.h"
#include "gui/mainwindow/JobGrid.h"
#include "gui/mainwindow/LogModel.h"
#include "gui/mainwindow/LogView.h"
#include "gui/mainwindow/StatusPanels.h"

namespace zz::test {
namespace {

constexpr int kPage = TJobTableModel::kPageSize;

class ViewsTest : public GuiJobsTest {
protected:
    void SetUp() override {
        ResetFixture();
        OpenWindow();
    }

    void TearDown() override { CloseWindow(); }

    // Sent jobs first..last (JOBIDs), in one statement.
    static void AddSent(int first, int last) {
        jobs_->Db().Exec("execute block as declare i integer = " + std::to_string(first) +
                         "; begin while (i <= " + std::to_string(last) +
                         ") do begin insert into VEX_JOB (JOBID, DOKUMENT, KON, DATA, STATUS, "
                         "ERRMSG) values (:i, 'WZ 1/2026', 1, current_timestamp, 'ejsSent', ''); "
                         "i = i + 1; end end");
    }

    static std::vector<std::int64_t> Ids(TJobTableModel* model) {
        std::vector<std::int64_t> ids;
        for (int row = 0; row < model->rowCount(); ++row)
            ids.push_back(model->Row(row).jobId);
        return ids;
    }
};

TEST_F(ViewsTest, AViewReadsAPageAndMoreAsTheOperatorScrollsToItsEnd) {
    AddSent(11, 10 + 2 * kPage + 50);  // 3 + 450 sent jobs
    window_->UpdateViews();
    TJobGrid* grid = window_->JobGrid(2);
    TJobTableModel* model = grid->JobModel();
    ASSERT_EQ(model->rowCount(), kPage);
    const std::vector<std::int64_t> ids = Ids(model);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(ids.front(), 4);
    EXPECT_TRUE(model->canFetchMore(QModelIndex()));

    // Scrolled to the end, the view reads the next page after the last JOBID.
    QCoreApplication::processEvents();  // laid out
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 0);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_GE(model->rowCount(), 2 * kPage);
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    EXPECT_EQ(model->rowCount(), 3 + 2 * kPage + 50);
    const std::vector<std::int64_t> all = Ids(model);
    for (std::size_t i = 1; i < all.size(); ++i)
        ASSERT_EQ(all[i], all[i - 1] + (all[i - 1] == 6 ? 5 : 1));
}

TEST_F(ViewsTest, ARefreshKeepsTheRowsReadTheSelectionAndTheCurrentRow) {
    AddSent(11, 10 + 2 * kPage);
    window_->UpdateViews();
    TJobGrid* grid = window_->JobGrid(2);
    TJobTableModel* model = grid->JobModel();
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    ASSERT_EQ(model->rowCount(), 3 + 2 * kPage);  // everything, in three pages
    const int current = model->FindJob(300);
    grid->GoToRow(current);
    for (int job : {250, 301, 380})
        grid->selectionModel()->select(model->index(model->FindJob(job), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // A job reaches this state, another leaves it, one changes its cells.
    jobs_->Db().Exec("update VEX_JOB set STATUS='ejsSent' where JOBID=1");
    jobs_->Db().Exec("update VEX_JOB set STATUS='ejsError' where JOBID=20");
    AddSent(1000, 1000);
    window_->UpdateViews();

    // As many rows as were read before (+1, -20); job 1000 follows on scrolling.
    EXPECT_EQ(model->rowCount(), 3 + 2 * kPage);
    EXPECT_EQ(model->Row(0).jobId, 1);
    EXPECT_EQ(model->FindJob(20), -1);
    EXPECT_EQ(model->Row(grid->CurrentRow()).jobId, 300);
    std::vector<std::int64_t> selected;
    for (int row : grid->SelectedRowNumbers())
        selected.push_back(model->Row(row).jobId);
    EXPECT_EQ(selected, (std::vector<std::int64_t>{250, 301, 380}));
    ASSERT_TRUE(model->canFetchMore(QModelIndex()));
    model->fetchMore(QModelIndex());
    EXPECT_EQ(model->Row(model->rowCount() - 1).jobId, 1000);
    EXPECT_FALSE(model->canFetchMore(QModelIndex()));
}

TEST_F(ViewsTest, ABurstOfJobNoticesMakesOneRefresh) {
    TJobTableModel* model = window_->JobGrid(2)->JobModel();
    int resets = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    int inserts = 0;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    AddSent(11, 30);
    for (int notice = 0; notice < 20; ++notice) {
        EventLog::Instance().Link()->JobsChanged();
        QCoreApplication::processEvents();  // each notice is delivered at once
    }
    ASSERT_TRUE(WaitUntil([&] { return model->rowCount() == 3 + 20; }));
    // Merged: the rows came in one refresh (or a few on a very slow machine),
    // not in twenty.
    EXPECT_LT(resets + inserts, 20);
}

TEST_F(ViewsTest, TheWorkersCallsReturnWhileTheGuiThreadIsBusy) {
    // The GUI thread serves nothing while the "worker" runs: before, both
    // calls waited for it, and so did a worker behind a long refresh.
    std::thread worker([] {
        SetStatusText("Wysyłanie zadania 12");
        LogError("TExportWorker", "Brak połączenia z bazą danych");
    });
    worker.join();
    EXPECT_EQ(window_->StatusText(), "Wysyłanie zadania 12");
    // The status bar draws the stored text, also before the notice is served.
    EXPECT_TRUE(window_->StatusPanels()->DrawText(1).endsWith("Stan: Wysyłanie zadania 12"));
}

TEST_F(ViewsTest, TheLogViewTakesOverNewRowsAndStartsAgainAfterTheStoreWasEmptied) {
    TLogModel* model = window_->LogView()->LogModel();
    model->Sync();
    const int held = model->rowCount();
    AddLog("pierwszy");
    AddLog("drugi");
    EXPECT_EQ(model->Sync(), 2);
    EXPECT_EQ(model->rowCount(), held + 2);
    EXPECT_TRUE(model->index(held + 1, 0).data().toString().endsWith(": drugi"));

    // Emptied and filled again beyond the rows held: the view starts over.
    EventLog::Instance().Clear();
    for (int i = 0; i < held + 5; ++i)
        AddLog("nowy " + std::to_string(i));
    EXPECT_EQ(model->Sync(), held + 5);
    EXPECT_EQ(model->rowCount(), held + 5);
    EXPECT_TRUE(model->index(0, 0).data().toString().endsWith(": nowy 0"));
    EXPECT_EQ(model->Sync(), 0);
}

}  // namespace
}  // namespace zz::test
