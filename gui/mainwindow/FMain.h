#pragma once
// The main window: four job views by state, the log page, the status bar,
// the tray icon; it owns the export worker and its own database adapter,
// and runs the start-up and shutdown of the server. As a monitor (asked for,
// or when another process's worker holds the database's lease at start-up)
// it runs no worker: it shows the jobs, re-queues and deletes them, and
// tells which computer runs the jobs.
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;

namespace zz {

class TDbAdapter;
class TExportWorker;
class TJobGrid;
class TLogView;
class TMainWindowLinkQt;
class TQuery;
class TStatusPanels;
class TTerminator;
struct TJobRow;

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kPageCount = 5;
    static constexpr int kJobPages = 4;
    static constexpr int kSentPage = 2;  // "Dokumenty wysłane"
    static constexpr int kClientWidth = 870;
    static constexpr int kClientHeight = 630;
    static const char* const kCloseQuestion;

    enum class Mode { Server, Monitor };
    // How often a monitor reads the views and the lease again: no worker of
    // its own tells it of write-backs.
    static constexpr int kMonitorPollMs = 3000;
    // Job notices arriving within this time make one refresh.
    static constexpr int kRefreshDelayMs = 100;
    static const char* const kMonitorStatusPrefix;

    explicit TFMain(Mode mode = Mode::Server, QWidget* parent = nullptr);
    ~TFMain() override;

    // Start-up of the first activation; later calls do nothing.
    void FormActivate();
    void UpdateViews();
    void ShowStartInfo(bool connected);

    // Closes with the full shutdown but without the confirmation (stop
    // signals of the operating system). During the start-up the close waits
    // until the start-up has returned, and the start-up stops early.
    bool CloseUnconfirmed();

    // Page actions (also reached through their keys and buttons).
    void QueueSelected();   // actQueue
    void DeleteSelected();  // actDel
    void PrevPage();        // actPrevPage
    void NextPage();        // actNextPage
    // actResend (page 2): the current job's kept copy sent again, without
    // generating; the outcome in a message box.
    void ResendSelected();
    // actHistory, or a double-click on a job: the current job's delivery
    // records in a dialog of their own (TJobHistoryDialog), shown without
    // waiting for it.
    void ShowJobHistory();

    // What the window shows, for the operator and for tests.
    QTabWidget* Pages() const { return pages_; }
    TJobGrid* JobGrid(int page) const { return grids_[static_cast<std::size_t>(page)]; }
    TLogView* LogView() const { return logView_; }
    TStatusPanels* StatusPanels() const { return statusPanels_; }
    QSystemTrayIcon* TrayIcon() const { return tray_; }
    QString StatusText() const;
    // Set at start-up: asked for, or another worker was found active (then
    // the window's own worker stands by).
    bool IsMonitor() const { return mode_ == Mode::Monitor || standby_; }
    bool Activated() const { return activated_; }
    bool HasWatchdog() const { return watchdog_ != nullptr; }
    TExportWorker* Worker() const { return worker_.get(); }
    TDbAdapter* Adapter() const { return adapter_.get(); }
    int BalloonsShown() const { return balloonsShown_; }
    QAction* Action(const char* name) const;
    TMainWindowLinkQt* Link() const { return link_; }

    // Tests that look at job rows hold the worker back: FormActivate then
    // leaves it suspended.
    void KeepWorkerSuspended(bool keep) { keepWorkerSuspended_ = keep; }

signals:
    // The shutdown has run and the window has closed for good.
    void closedForGood();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildMenu();
    void BuildPages();
    void BuildActions();
    void BuildStatusBar();
    void BuildTrayIcon();

    void FormCreate();
    void FormDestroy();
    void Shutdown();
    void StopWorker();
    void PageChanged();
    void OpenSettings();
    void TrayClicked();

    void OnErrorIndication();
    void OnLogRowAdded();

    // actQueue and actDel differ in the question and the change per job.
    enum class JobChange { Queue, Delete };
    void ChangeSelectedJobs(JobChange change);
    // The job of the current page's current row; 0 without one.
    std::int64_t CurrentJobId() const;
    void ApplyJobChange(JobChange change, std::int64_t jobId);
    void RefreshView(int page);
    std::vector<TJobRow> ReadViewPage(int page, std::int64_t afterJobId, int count);
    void ScheduleUpdateViews();
    // Monitor: whether another worker is active, and the status text naming it.
    bool AnotherWorkerActive();
    void ShowMonitorState();

    // State, in the order the server's start-up fills it.
    bool balloonOnError_ = true;
    std::unique_ptr<TExportWorker> worker_;
    std::unique_ptr<TTerminator> watchdog_;
    bool activated_ = false;
    std::unique_ptr<TDbAdapter> adapter_;
    QDialog* settingsDialog_ = nullptr;
    int selectionAnchor_ = 0;
    Mode mode_;
    bool standby_ = false;  // a server window that found another worker active

    // The views' queries over the window's adapter (Database, Transaction).
    std::array<std::unique_ptr<TQuery>, kJobPages> viewQueries_;

    bool activating_ = false;
    bool closing_ = false;
    bool closeConfirmed_ = false;
    bool closePending_ = false;  // asked for during the start-up; runs after it
    bool closed_ = false;
    bool keepWorkerSuspended_ = false;
    bool workerStarted_ = false;
    int balloonsShown_ = 0;

    TMainWindowLinkQt* link_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    QTimer* monitorTimer_ = nullptr;
    QTabWidget* pages_ = nullptr;
    std::array<TJobGrid*, kJobPages> grids_{};
    TLogView* logView_ = nullptr;
    TStatusPanels* statusPanels_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QAction* actPrevPage_ = nullptr;
    QAction* actNextPage_ = nullptr;
    QAction* actEsc_ = nullptr;
    QAction* actQueue_ = nullptr;
    QAction* actDel_ = nullptr;
    QAction* actResend_ = nullptr;
    QAction* actHistory_ = nullptr;
};

}  // namespace zz
