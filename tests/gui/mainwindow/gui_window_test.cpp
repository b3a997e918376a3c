// The main window's pages, views, actions and keys, log view and status bar,
// against a fixture database with the schema and jobs in every state. The
// worker stays suspended here so that the rows stay as the test left them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMenuBar>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>

#include "GuiFixture.h"
#include "base/AppTitle.h"
#include "base/EventLog.h"
#include "base/Version.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "db/Query.h"
#include "gui/mainwindow/FMain.h"
#include "gui/mainwindow/JobGrid.h"
#include "gui/mainwindow/LogView.h"
#include "gui/mainwindow/ShadeAlternateRow.h"
#include "gui/mainwindow/StatusPanels.h"

namespace zz::test {
namespace {

// Compared character for character with the text the box fake recorded, so any change to the
// window's question wording must be made here too.
const char* const kQueueQuestion = "Czy chcesz ponownie zakolejkować to zadanie/zadania?";
const char* const kDeleteQuestion = "Czy chcesz usunąc to zadanie/zadania?";

// The JOBIDs a view shows, sorted: the views keep the database's order,
// which is no fixed one.
std::vector<std::int64_t> JobIds(TJobGrid* grid) {
    std::vector<std::int64_t> ids;
    for (int row = 0; row < grid->JobModel()->rowCount(); ++row)
        ids.push_back(grid->JobModel()->Row(row).jobId);
    // Sorting makes the comparison independent of the order the database returned the rows in.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Reads the horizontal header caption of each column of the grid's model, in column order, so a
// test can compare the whole header with one list.
QStringList Titles(TJobGrid* grid) {
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Posts seen on this process's wake-up semaphore since the last call.
int TakeWakeUps() {
    // O_CREAT with an initial count of zero opens the semaphore named by the environment, or
    // creates it if nothing has posted yet, so the call works whatever the window did before.
    sem_t* sem = sem_open(std::getenv("ZAVUZADA_EVENT_NAME"), O_CREAT, 0600, 0);
    int count = 0;
    // sem_trywait never blocks: the loop drains every pending post and stops at zero, so the next
    // call counts only posts made after this one.
    while (sem_trywait(sem) == 0)
        ++count;
    sem_close(sem);
    return count;
}

// Runs work on a thread of its own while this thread serves the window, as
// the worker thread does: its synchronous calls need the GUI thread.
void OnOtherThread(const std::function<void()>& work) {
    // Atomic because the spawned thread writes it while this thread reads it inside the wait.
    std::atomic<bool> done{false};
    std::thread thread([&] {
        work();
        done = true;
    });
    // WaitUntil keeps serving the event loop while it waits; a plain join here would deadlock as
    // soon as work made a synchronous call that needs the GUI thread.
    WaitUntil([&] { return done.load(); });
    // By now work has returned and set done, so the join only reclaims the finished thread.
    thread.join();
}

class WindowTest : public GuiJobsTest {
protected:
    void SetUp() override {
        // The database goes back to the fixture rows and the answer queue is emptied before the
        // window opens, so the window reads the known ten jobs.
        ResetFixture();
        boxes_->Answer({});
        OpenWindow();
        // Drains the wake-ups posted while the window opened, so the tests count only those their
        // own actions cause.
        TakeWakeUps();
    }

    void TearDown() override { CloseWindow(); }

    TJobGrid* Grid(int page) { return window_->JobGrid(page); }
    void ShowPage(int page) { window_->Pages()->setCurrentIndex(page); }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Job pages come before kJobPages and take keys on their grid, where the shortcuts act;
        // later pages get the key on the page widget itself.
        QWidget* target = window_->Pages()->currentWidget();
        if (window_->Pages()->currentIndex() < TFMain::kJobPages)
            target = Grid(window_->Pages()->currentIndex());
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }
};

TEST_F(WindowTest, PagesShowTheRowsAndColumnsOfTheirState) {
    // The same caption, a fixed prefix plus the build's version string, must show in the title
    // bar, in AppTitle and in the tray tooltip.
    const QString caption =
        QStringLiteral("Serwer ZavuzaDa - Vantor Export wer. ") + QStringLiteral(ZAVUZADA_VERSION);
    EXPECT_EQ(window_->windowTitle(), caption);
    EXPECT_EQ(AppTitle(), caption.toStdString());
    EXPECT_EQ(window_->TrayIcon()->toolTip(), caption);
    EXPECT_EQ(window_->width(), TFMain::kClientWidth);
    // The menu bar's height is taken off, so kClientHeight is the height left below the menu.
    EXPECT_EQ(window_->height() - window_->menuBar()->height(), TFMain::kClientHeight);

    const QStringList captions = {"Zadanie oczekujące", "Zadanie wykonane", "Dokumenty wysłane",
                                  "Zadanie niewykonane", "Log"};
    ASSERT_EQ(window_->Pages()->count(), 5);
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(window_->Pages()->tabText(page), captions[page]);
    // The window opens on page 2, the sent documents.
    EXPECT_EQ(window_->Pages()->currentIndex(), 2);

    struct Expected {
        std::vector<std::int64_t> jobs;
        QStringList titles;
        bool multi;
    };
    // done takes the first five columns and adds the retry columns, so the done page has ATTEMPTS
    // at index 5, NEXT_TRY at 6 and ERRMSG at 7, as read further down.
    const QStringList all = {"JOBID", "DOKUMENT", "KON", "DATA", "DATA_GEN", "DATA_SENT", "ERRMSG"};
    const QStringList done = all.mid(0, 5) + QStringList{"ATTEMPTS", "NEXT_TRY", "ERRMSG"};
    // One entry per job page: the fixture's jobs in that state, its column titles and whether
    // several rows may be selected. Only pages 2 and 3, where re-queue and delete work, allow
    // extended selection.
    const Expected expected[4] = {{{1, 2}, all.mid(0, 4), false},
                                  {{3}, done, false},
                                  {{4, 5, 6}, all.mid(0, 6), true},
                                  {{7, 8, 9, 10}, all, true}};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        TJobGrid* grid = Grid(page);
        EXPECT_EQ(JobIds(grid), expected[page].jobs);
        EXPECT_EQ(Titles(grid), expected[page].titles);
        EXPECT_EQ(grid->selectionMode(), expected[page].multi ? QAbstractItemView::ExtendedSelection
                                                              : QAbstractItemView::SingleSelection);
        EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_TRUE(grid->showGrid());
    }
    // The first four columns of page 0, in pixels.
    const int widths[4] = {60, 77, 111, 106};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Grid(0)->columnWidth(c), widths[c]);

    // Cells as stored; the trigger stamped DATA of the waiting jobs just now.
    QAbstractItemModel* failed = Grid(3)->model();
    // The row is looked up by JOBID because the view keeps whatever order the database returned.
    const int row7 = Grid(3)->JobModel()->FindJob(7);
    EXPECT_EQ(failed->index(row7, 1).data().toString(), "WZ 7/2026");
    EXPECT_EQ(failed->index(row7, 2).data().toString(), "107");
    EXPECT_EQ(failed->index(row7, 3).data().toString(), "2026-01-15 10:20:07");
    EXPECT_EQ(failed->index(row7, 4).data().toString(), "2026-01-16 08:00:00");
    EXPECT_EQ(failed->index(row7, 5).data().toString(), "");
    EXPECT_EQ(failed->index(row7, 6).data().toString(), "Błąd wysyłki 7");
    // The done page shows when a job waiting for another delivery attempt
    // tries next, after how many failed attempts, and why.
    QAbstractItemModel* waiting = Grid(1)->model();
    // Row 0 is job 3, the only job on the done page.
    EXPECT_EQ(waiting->index(0, 5).data().toString(), "2");
    EXPECT_EQ(waiting->index(0, 6).data().toString(), "2026-01-16 08:03:00");
    EXPECT_EQ(waiting->index(0, 7).data().toString(), "Serwer chwilowo niedostępny");
    EXPECT_EQ(Grid(1)->columnWidth(6), 120);
    // Only the date is checked, since the seconds depend on when the fixture was loaded.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_TRUE(Grid(0)->model()->index(0, 3).data().toString().startsWith(today));
    EXPECT_TRUE(Grid(2)->model()->index(0, 5).data().toString().startsWith(today));
}

// Odd records keep their colour; even records lose 10 on each channel, clamped at zero. Traced:
// (100,50,10) on record 4 gives (90,40,0), and (5,9,200) on record 2 gives (0,0,190).
TEST(ShadeAlternateRow, EvenRowsAreTenDarkerWithAFloorOfZero) {
    struct Case {
        int record;
        QColor in, out;
    };
    const Case cases[] = {{1, QColor(255, 255, 255), QColor(255, 255, 255)},
                          {2, QColor(255, 255, 255), QColor(245, 245, 245)},
                          {4, QColor(100, 50, 10), QColor(90, 40, 0)},
                          {2, QColor(5, 9, 200), QColor(0, 0, 190)},
                          {2, QColor(0, 0, 0), QColor(0, 0, 0)},
                          {3, QColor(0, 0, 0), QColor(0, 0, 0)}};
    for (const Case& c : cases)
        EXPECT_EQ(ShadeAlternateRow(c.in, c.record), c.out) << c.record;
}

TEST_F(WindowTest, SecondRowIsDrawnTenDarkerAndBlackStaysBlack) {
    TJobGrid* grid = Grid(3);
    ShowPage(3);
    grid->clearSelection();
    // Clearing the selection and making row 3 current leaves rows 0 and 1 drawn in their plain,
    // unselected colours.
    grid->GoToRow(3);
    auto pixel = [&](int row) {
        const QImage image = grid->viewport()->grab().toImage();
        // Four pixels inside the left edge of the right-aligned KON column falls on empty cell
        // background, not on text.
        const int x = grid->columnViewportPosition(2) + 4;  // KON is right-aligned
        const int y = grid->rowViewportPosition(row) + grid->rowHeight(row) / 2;
        return QColor(image.pixel(x, y));
    };
    const QColor base = grid->palette().color(QPalette::Active, QPalette::Base);
    // Row 0 is record 1 and keeps the base colour; row 1 is record 2 and is shaded.
    EXPECT_EQ(pixel(0), base);
    EXPECT_EQ(pixel(1), ShadeAlternateRow(base, 2));
    EXPECT_EQ(pixel(1).red(), base.red() - 10);

    // The selection colour is shaded the same way.
    grid->selectionModel()->select(grid->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
    // The selected second row is drawn in the highlight colour shaded like any even record.
    EXPECT_EQ(pixel(1), ShadeAlternateRow(highlight, 2));
    grid->clearSelection();

    // With a black base the zero floor leaves both rows black, so alternate rows cannot be told
    // apart.
    QPalette black = grid->palette();
    black.setColor(QPalette::Base, Qt::black);
    grid->setPalette(black);
    EXPECT_EQ(pixel(0), QColor(Qt::black));
    EXPECT_EQ(pixel(1), QColor(Qt::black));
}

TEST_F(WindowTest, BackspaceOnPage3RequeuesExactlyTheSelectedJobs) {
    ShowPage(3);
    TJobGrid* grid = Grid(3);
    // Rows are found by JOBID because the model keeps the database's order.
    for (int job : {7, 8, 10})
        grid->selectionModel()->select(grid->model()->index(grid->JobModel()->FindJob(job), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    boxes_->Answer({true});
    Press(Qt::Key_Backspace);

    const auto shown = boxes_->Shown();
    // One question covers the whole selection, not one per job.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, BoxKind::Question);
    EXPECT_EQ(shown[0].text, kQueueQuestion);
    EXPECT_EQ(shown[0].caption, "Pytanie");

    for (int job : {7, 8, 10})
        EXPECT_EQ(jobs_->Status(job), "ejsIdle") << job;
    EXPECT_EQ(jobs_->Status(9), "ejsError");
    // DATA is the time of the re-queue; the old error text stays.
    EXPECT_EQ(jobs_->Count("JOBID in (7, 8, 10) and DATA > current_timestamp - 0.01"), 3);
    EXPECT_EQ(jobs_->Db().Scalar("select ERRMSG from VEX_JOB where JOBID=8"), "Błąd wysyłki 8");
    // Both views refresh at once: job 9 alone stays on the failed page, and 7, 8 and 10 join the
    // waiting page.
    EXPECT_EQ(JobIds(grid), (std::vector<std::int64_t>{9}));
    EXPECT_EQ(JobIds(Grid(0)), (std::vector<std::int64_t>{1, 2, 7, 8, 10}));
    EXPECT_TRUE(grid->SelectedRowNumbers().empty());
    // A change to the jobs posts the wake-up semaphore so a worker picks up the re-queued jobs.
    EXPECT_GE(TakeWakeUps(), 1);
}

TEST_F(WindowTest, DeleteOnPage2WithoutSelectionDeletesOnlyTheCurrentRow) {
    TJobGrid* grid = Grid(2);
    // Without a selection the action falls back to the current row, so only job 5 is affected.
    grid->clearSelection();
    grid->GoToRow(grid->JobModel()->FindJob(5));
    boxes_->Answer({true});
    Press(Qt::Key_Delete);

    const auto shown = boxes_->Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kDeleteQuestion);
    EXPECT_EQ(jobs_->Count("JOBID=5"), 0);
    // Ten fixture jobs minus the deleted one.
    EXPECT_EQ(jobs_->Count("1=1"), 9);
    EXPECT_EQ(JobIds(grid), (std::vector<std::int64_t>{4, 6}));
    EXPECT_GE(TakeWakeUps(), 1);
}

TEST_F(WindowTest, AnsweringNoChangesNothing) {
    for (int page : {2, 3}) {
        ShowPage(page);
        // Four boxes in all: each key on each of the two pages, each answered No.
        Grid(page)->selectAll();
        for (int key : {Qt::Key_Backspace, Qt::Key_Delete}) {
            boxes_->Answer({false});
            Press(key);
        }
    }
    EXPECT_EQ(boxes_->Shown().size(), 4u);
    // The fixture's counts stay as loaded, the selection stays, and no wake-up is posted when
    // nothing was written.
    EXPECT_EQ(jobs_->Count("STATUS='ejsSent'"), 3);
    EXPECT_EQ(jobs_->Count("STATUS='ejsError'"), 4);
    EXPECT_EQ(Grid(3)->SelectedRowNumbers().size(), 4u);
    EXPECT_EQ(TakeWakeUps(), 0);
}

TEST_F(WindowTest, EmptyViewsAskNothing) {
    // With every job deleted, both keys and both direct calls on pages 2 and 3 must return before
    // asking anything.
    jobs_->Db().Exec("delete from VEX_JOB");
    window_->UpdateViews();
    for (int page : {2, 3}) {
        ShowPage(page);
        Press(Qt::Key_Backspace);
        Press(Qt::Key_Delete);
        window_->QueueSelected();
        window_->DeleteSelected();
    }
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(WindowTest, ActionKeysWorkOnlyOnPages2And3) {
    for (int page : {0, 1, 4}) {
        ShowPage(page);
        EXPECT_TRUE(window_->Action("actDel")->shortcut().isEmpty()) << page;
        EXPECT_TRUE(window_->Action("actQueue")->shortcut().isEmpty()) << page;
        // Two Yes answers are queued, so a box appearing would go through with the delete; the job
        // count of 10 shows nothing was asked or deleted.
        boxes_->Answer({true, true});
        Press(Qt::Key_Delete);
        Press(Qt::Key_Backspace);
        window_->DeleteSelected();  // the action itself checks the page too
    }
    EXPECT_TRUE(boxes_->Shown().empty());
    EXPECT_EQ(jobs_->Count("1=1"), 10);
    ShowPage(3);
    // The shortcuts are put back once a page that supports them is shown.
    EXPECT_EQ(window_->Action("actDel")->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(window_->Action("actQueue")->shortcut(), QKeySequence(Qt::Key_Backspace));
}

TEST_F(WindowTest, AltArrowsMoveBetweenPagesAndStopAtTheEnds) {
    // Starting on page 2, Alt+Right goes to 3, then 4, and stays on 4, the last page.
    const int right[] = {3, 4, 4};
    for (int expected : right) {
        Press(Qt::Key_Right, Qt::AltModifier);
        EXPECT_EQ(window_->Pages()->currentIndex(), expected);
    }
    // Alt+Left walks from 4 back to 0 and stays on 0.
    const int left[] = {3, 2, 1, 0, 0};
    for (int expected : left) {
        Press(Qt::Key_Left, Qt::AltModifier);
        EXPECT_EQ(window_->Pages()->currentIndex(), expected);
    }
}

TEST_F(WindowTest, ShiftClickSelectsTowardsTheAnchor) {
    ShowPage(3);
    TJobGrid* grid = Grid(3);
    // A point in column 1 at the middle of the row, inside the viewport's coordinates.
    auto rowCentre = [&](int row) {
        return QPoint(grid->columnViewportPosition(1) + 10,
                      grid->rowViewportPosition(row) + grid->rowHeight(row) / 2);
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
    EXPECT_EQ(grid->SelectedRowNumbers(), (std::vector<int>{0}));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(2));
    EXPECT_EQ(grid->SelectedRowNumbers(), (std::vector<int>{0, 1, 2}));
    // Shift+click extends from the anchor without moving the current row away from it.
    EXPECT_EQ(grid->CurrentRow(), 0);  // the anchor row is current afterwards

    // Ctrl+click adds a single row; the next Shift+click adds to the selection.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(3));
    // The plain click on row 3 makes it the anchor for the next Shift+click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(3));
    grid->clearSelection();
    grid->selectionModel()->select(grid->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // With row 0 selected by code, Shift+click on row 2 adds rows 2 to 3, from the anchor, and
    // keeps row 0, so the anchor row stays current.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(2));
    EXPECT_EQ(grid->SelectedRowNumbers(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(grid->CurrentRow(), 3);
}

TEST_F(WindowTest, RefreshesAfterAWriteBackOfAnotherThread) {
    // What a job's status write-back does: its own connection, then the notice.
    OnOtherThread([] {
        // Its own adapter and connection, committed and closed before the notice, so the window's
        // refresh reads rows that are already committed.
        TDbAdapter adapter{ConfiguredDatabase()};
        adapter.Connect();
        adapter.Query.SetSql(
            "update vex_job set status=:status, errmsg=:errmsg where jobid=:jobid");
        adapter.Query.ParamText("status", "ejsError");
        adapter.Query.ParamText("errmsg", "Brak modułu");
        adapter.Query.ParamInt("jobid", 1);
        adapter.Query.Execute();
        adapter.Commit();
        adapter.Disconnect();
        EventLog::Instance().Link()->JobsChanged();
    });
    // Job 1 moves from the waiting page to the failed page, which then holds five jobs.
    EXPECT_TRUE(WaitUntil([&] { return JobIds(Grid(3)).size() == 5; }));
    EXPECT_EQ(JobIds(Grid(0)), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(Grid(3)->model()->index(Grid(3)->JobModel()->FindJob(1), 6).data().toString(),
              "Brak modułu");
}

TEST_F(WindowTest, LogViewColoursRowsByKind) {
    ShowPage(4);
    TLogView* view = window_->LogView();
    // The view takes over the rows of the store when their notice arrives.
    ASSERT_TRUE(WaitUntil([&] {
        return static_cast<std::size_t>(view->model()->rowCount()) ==
               EventLog::Instance().RowCount();
    }));
    const int before = view->model()->rowCount();
    // 'R' and 'L' are kinds passed to AddLog; LogOk writes the success row between them.
    AddLog("wiersz błędu", 'R');
    LogOk("wiersz sukcesu");
    AddLog("wiersz postępu żółć", 'L');
    ASSERT_TRUE(WaitUntil([&] { return view->model()->rowCount() == before + 3; }));
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::NoSelection);
    // Long messages are split by the width of the view (862 pixels at start).
    EXPECT_NEAR(EventLog::Instance().Link()->LogViewWidth(), 862, 12);
    EXPECT_TRUE(
        view->model()->index(before + 2, 0).data().toString().endsWith(": wiersz postępu żółć"));

    view->scrollToBottom();
    const QImage image = view->viewport()->grab().toImage();
    // The strongest colour among the text pixels of each row.
    auto rowColour = [&](int row) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        int best = -1;
        QColor found = TLogView::kBackground;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x < std::min(rect.right(), image.width()); ++x) {
                const QColor c(image.pixel(x, y));
                const int distance =
                    std::abs(c.red() - 231) + std::abs(c.green() - 231) + std::abs(c.blue() - 229);
                if (distance > best) {
                    best = distance;
                    found = c;
                }
            }
        return found;
    };
    const QColor red = rowColour(before), green = rowColour(before + 1),
                 black = rowColour(before + 2);
    // The error row is drawn mainly red, the success row mainly green, and the 'L' row close to
    // black.
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 60);
    EXPECT_GT(green.green(), 90);
    EXPECT_LT(green.red(), 60);
    EXPECT_LT(black.red() + black.green() + black.blue(), 100);
    // The background of the view.
    EXPECT_EQ(QColor(image.pixel(image.width() - 5,
                                 view->visualRect(view->model()->index(before, 0)).top() + 1)),
              TLogView::kBackground);

    // One wheel notch scrolls two lines.
    for (int i = 0; i < 60; ++i)
        AddLog("wiersz " + std::to_string(i));
    // The sixty rows must all be in the view before the scroll position is read, or a later sync
    // could move it.
    ASSERT_TRUE(WaitUntil([&] {
        return static_cast<std::size_t>(view->model()->rowCount()) ==
               EventLog::Instance().RowCount();
    }));
    QScrollBar* bar = view->verticalScrollBar();
    const int bottom = bar->value();
    ASSERT_GT(bottom, 4);
    // An angle delta of 120 upward is one standard wheel notch.
    QWheelEvent up(QPointF(20, 20), view->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &up);
    EXPECT_EQ(bar->value(), bottom - 2);
}

TEST_F(WindowTest, StatusTextFromAnotherThreadShowsBackslashNAsTwoLines) {
    TStatusPanels* panels = window_->StatusPanels();
    // Before any status is set, the panel's last line is the default text.
    EXPECT_EQ(panels->DrawText(1).split('\n').last(), "Stan: Brak");
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        // The C++ escape gives a literal backslash followed by n, not a line break.
        SetStatusText("Wysyłanie\\nzadania 7");
        returned = true;
    });
    // The sender waits until the window stored the text.
    ASSERT_TRUE(WaitUntil([&] { return returned.load(); }));
    worker.join();
    // The stored text keeps both characters; only drawing turns them into a line break, giving
    // three lines under the panel's own text.
    EXPECT_EQ(window_->StatusText(), "Wysyłanie\\nzadania 7");
    const QStringList lines = panels->DrawText(1).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], panels->PanelText(1));
    EXPECT_EQ(lines[1], "Stan: Wysyłanie");
    EXPECT_EQ(lines[2], "zadania 7");
    const ConfigValues config = AppConfig().Values();
    // Panel 1 names the configured database host and location.
    EXPECT_EQ(panels->PanelText(1).toStdString(),
              "Baza danych: " + config.databaseip + ":" + config.databaseloc);
    EXPECT_TRUE(panels->DrawText(0).startsWith("Uruchomiono:\n"));
    // Panel 0 shows the start time; only its length is compared with the format, since the time
    // itself varies.
    EXPECT_EQ(panels->DrawText(0).size(), QString("Uruchomiono:\nyy.MM.dd hh:mm").size());
}

TEST_F(WindowTest, ErrorBalloonOnlyWhileMinimisedWithBalloonTipOn) {
    auto errorFromWorkerThread = [] {
        OnOtherThread([] { LogError("TExportWorker", "Brak połączenia z bazą danych"); });
    };
    // The predicate never holds, so this just serves events for 50 ms while the error notice is
    // delivered.
    auto serve = [] { WaitUntil([] { return false; }, std::chrono::milliseconds(50)); };
    errorFromWorkerThread();
    serve();
    // A visible window shows no balloon for an error; only a minimised one does.
    EXPECT_EQ(window_->BalloonsShown(), 0);
    window_->showMinimized();
    errorFromWorkerThread();
    serve();
    EXPECT_EQ(window_->BalloonsShown(), 1);
    // A click on the tray icon brings the window back.
    emit window_->TrayIcon()->activated(QSystemTrayIcon::Trigger);
    serve();
    EXPECT_FALSE(window_->isMinimized());
    EXPECT_TRUE(window_->isVisible());

    // With BalloonTip off in config.ini, never.
    window_.reset();
    ConfigValues config = AppConfig().Values();
    config.BalloonTip = false;
    AppConfig().SetValues(config);
    AppConfig().SaveConfig("config.ini");
    window_ = std::make_unique<TFMain>();
    // Keeps this window's worker from touching the rows, as the fixture's OpenWindow does.
    window_->KeepWorkerSuspended(true);
    window_->showMinimized();
    errorFromWorkerThread();
    serve();
    EXPECT_EQ(window_->BalloonsShown(), 0);
}

TEST_F(WindowTest, LogViewDoesNotScrollWhileTheSettingsDialogIsOpen) {
    ShowPage(4);
    TLogView* view = window_->LogView();
    auto synced = [&] {
        return WaitUntil([&] {
            return static_cast<std::size_t>(view->model()->rowCount()) ==
                   EventLog::Instance().RowCount();
        });
    };
    for (int i = 0; i < 80; ++i)
        AddLog("wiersz " + std::to_string(i));
    ASSERT_TRUE(synced());
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // After a sync the view follows the newest row at the bottom.
    EXPECT_EQ(bar->value(), bar->maximum());

    bool checked = false;
    // A zero-delay timer runs inside the settings dialog's modal loop, which trigger() below
    // enters and leaves only when the dialog closes.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Ustawienia");
        EXPECT_FALSE(view->isEnabled());
        // While the dialog is open the view is disabled and new rows reach it without moving its
        // scroll position.
        const int value = bar->value();
        for (int i = 0; i < 40; ++i)
            AddLog("w trakcie ustawień " + std::to_string(i));
        EXPECT_TRUE(synced());
        EXPECT_EQ(bar->value(), value);
        EXPECT_LT(bar->value(), bar->maximum());
        checked = true;
        // Rejecting the dialog ends its modal loop, so trigger() returns and the checks below run.
        dialog->reject();
    });
    window_->findChild<QAction*>("miKonfiguracja")->trigger();
    // Proves the timer's checks ran inside the dialog rather than being skipped.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(view->isEnabled());
    // Each new row scrolls one page further, as far as the end.
    const int before = bar->value();
    AddLog("po zamknięciu ustawień");
    ASSERT_TRUE(synced());
    // Once the view is enabled again, a new row scrolls one page step further, capped at the end.
    EXPECT_EQ(bar->value(), std::min(before + bar->pageStep(), bar->maximum()));
    EXPECT_GT(bar->value(), before);
}

}  // namespace
}  // namespace zz::test
