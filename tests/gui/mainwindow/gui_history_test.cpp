// A job's delivery history in the window, and the resend beside the
// re-queue of "Dokumenty wysłane": the records newest first with the copy a
// resend would send, and a resend refused when that copy is gone.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <filesystem>

#include "GuiFixture.h"
#include "engine/records/DeliveryArchive.h"
#include "gui/mainwindow/FMain.h"
#include "gui/mainwindow/JobGrid.h"
#include "gui/mainwindow/JobHistoryDialog.h"

namespace zz::test {
namespace {

// Each test starts from the reset jobs, a vex_attempt table holding just two attempts of job 4, an
// emptied archive folder, and the window open with job 4 current on the sent page.
class HistoryTest : public GuiJobsTest {
protected:
    void SetUp() override {
        ResetFixture();
        jobs_->Db().Exec("delete from vex_attempt");
        // Job 4 failed once, then went; the copy of the second attempt is named.
        for (const char* row :
             {"1, 'failed', 'Błąd podczas wysyłania maila, Connection refused', '', ''",
              "2, 'sent', '', '250 2.0.0 Ok: queued as 4BX1', '20260101/2/'"}) {
            // Each row string begins with its attempt number, so its first character also serves
            // as attemptid; the select takes jobid and dokument from job 4 itself.
            jobs_->Db().Exec(
                "insert into vex_attempt(attemptid, jobid, dokument, attempt, result, errmsg, "
                "reply, kept_copy, kind, started, finished, destination, sha256) select " +
                std::string(row).substr(0, 1) + ", jobid, dokument, " + row +
                ", 'mail', current_timestamp, current_timestamp, 'smtp 127.0.0.1:25, do: "
                "a@b.pl', 'ab' from vex_job where jobid=4");
        }
        // With the archive gone, the copy named by attempt 2 is missing: the history marks it as
        // already deleted and the resend is refused.
        std::filesystem::remove_all(GetArchiveDir());
        OpenWindow();
        window_->Pages()->setCurrentIndex(TFMain::kSentPage);
        TJobGrid* grid = window_->JobGrid(TFMain::kSentPage);
        // FindJob gives job 4's row in the grid's model, so the action and the double-click act on
        // that job.
        grid->GoToRow(grid->JobModel()->FindJob(4));
    }
    void TearDown() override { CloseWindow(); }

    // Searches only the window's direct children; nullptr means no history dialog is open.
    TJobHistoryDialog* OpenDialog() const {
        return window_->findChild<TJobHistoryDialog*>(QString(), Qt::FindDirectChildrenOnly);
    }
};

TEST_F(HistoryTest, TheActionAndADoubleClickShowTheRecordsNewestFirst) {
    // Both ways of opening run the same checks; SCOPED_TRACE labels any failure with the way used.
    for (const char* how : {"action", "double-click"}) {
        SCOPED_TRACE(how);
        if (std::string(how) == "action") {
            window_->Action("actHistory")->trigger();
        } else {
            TJobGrid* grid = window_->JobGrid(TFMain::kSentPage);
            emit grid->doubleClicked(grid->currentIndex());
        }
        TJobHistoryDialog* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Historia wysyłki zadania nr 4"));
        QTableWidget* table = dialog->Table();
        ASSERT_EQ(table->rowCount(), 2);
        // Finds the column by header text, not position; a missing header gives "(no column)",
        // which fails the comparison.
        const auto cell = [table](int row, const char* title) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (table->horizontalHeaderItem(column)->text() == QString::fromUtf8(title))
                    return table->item(row, column)->text().toStdString();
            }
            return std::string("(no column)");
        };
        // Row 0 holds attempt 2 and row 1 attempt 1: newest first.
        EXPECT_EQ(cell(0, "Próba"), "2");
        EXPECT_EQ(cell(0, "Wynik"), "sent");
        EXPECT_EQ(cell(0, "Odpowiedź serwera"), "250 2.0.0 Ok: queued as 4BX1");
        EXPECT_EQ(cell(1, "Próba"), "1");
        EXPECT_EQ(cell(1, "Błąd"), "Błąd podczas wysyłania maila, Connection refused");
        EXPECT_EQ(dialog->KeptCopyLabel()->text().toStdString(),
                  "Zachowana kopia: " + GetArchiveDir() + "20260101/2/ (już usunięta)");
        dialog->close();
        // Pending events and deferred deletions are run so the closed dialog is gone before the
        // check, and the second pass of the loop opens a fresh one.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(OpenDialog(), nullptr);
    }
}

TEST_F(HistoryTest, ResendStandsOnlyOnTheSentPageAndRefusesACopyThatIsGone) {
    // True when the page's toolbar holds the window's action of that name; a page without a
    // toolbar gives false.
    const auto barHas = [this](int page, const char* action) {
        auto* bar = window_->Pages()->widget(page)->findChild<QToolBar*>();
        return bar && bar->actions().contains(window_->Action(action));
    };
    EXPECT_TRUE(barHas(TFMain::kSentPage, "actResend"));
    // Page 3 gets the history action but no resend.
    EXPECT_FALSE(barHas(3, "actResend"));
    EXPECT_TRUE(barHas(3, "actHistory"));

    // Yes to the confirmation, so the resend goes on, finds the copy gone and shows the error box
    // as the second entry.
    boxes_->Answer({true});
    window_->Action("actResend")->trigger();
    const auto shown = boxes_->Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text,
              "Czy chcesz wysłać ponownie zachowaną kopię tego zadania (bez generowania)?");
    EXPECT_EQ(shown[1].kind, BoxKind::Error);
    EXPECT_EQ(shown[1].text,
              "Zachowana kopia wysłanych danych zadania JobID=[4] (20260101/2/) została już "
              "usunięta (archivedays=30): można je tylko zakolejkować ponownie (z "
              "generowaniem)");
    // The refused resend leaves job 4 sent and adds no job row.
    EXPECT_EQ(jobs_->Status(4), "ejsSent");
    EXPECT_EQ(jobs_->Count("JOBID=4"), 1);
}

}  // namespace
}  // namespace zz::test
