/*
 * Builds the main window and wires it to the rest of the program. The constructor creates the link
 * object first, then the actions, the menu, the five tab pages described by kPages, the status bar
 * and the tray icon, and connects the link's signals. Job notices from the link do not read the
 * views at once: they start a single-shot timer, so a burst becomes one UpdateViews, while the
 * monitor timer calls UpdateViews on a fixed period. The event log is attached to the link before
 * FormCreate and detached only after FormDestroy, so the messages of both reach the log page.
 */
#include "gui/mainwindow/FMain.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "base/EventLog.h"
#include "db/DbAdapter.h"
#include "db/Query.h"
#include "engine/ExportWorker.h"
#include "gui/mainwindow/AppIcons.h"
#include "gui/mainwindow/ForceForegroundWindow.h"
#include "gui/mainwindow/JobGrid.h"
#include "gui/mainwindow/LogView.h"
#include "gui/mainwindow/MainWindowLinkQt.h"
#include "gui/mainwindow/StatusPanels.h"
#include "gui/mainwindow/Terminator.h"
#include "gui/settings/SettingsDialog.h"

namespace zz {

const char* const TFMain::kCloseQuestion = "Czy jesteś pewien, że chcesz zamknąć aplikację?";
const char* const TFMain::kMonitorStatusPrefix = "Tryb monitora: ";

namespace {

// Describes one tab: its caption, the grid columns and whether it gets the job tool bar.
struct PageInfo {
    const char* caption;
    // An empty column list makes BuildPages put the log view on this page instead of a job grid.
    JobColumns columns;  // none: the log page
    bool toolBar;
};

using C = JobColumn;
// The index in this table is the tab index: the first kJobPages entries line up with grids_ and
// the view queries, entry 2 is kSentPage, and the log page comes last.
const PageInfo kPages[TFMain::kPageCount] = {
    {"Zadanie oczekujące", {C::JobId, C::Dokument, C::Kon, C::Data}, false},
    // A job that waits for another delivery attempt shows when, and why.
    {"Zadanie wykonane",
     {C::JobId, C::Dokument, C::Kon, C::Data, C::DataGen, C::Attempts, C::NextTry, C::ErrMsg},
     false},
    {"Dokumenty wysłane", {C::JobId, C::Dokument, C::Kon, C::Data, C::DataGen, C::DataSent}, true},
    {"Zadanie niewykonane",
     {C::JobId, C::Dokument, C::Kon, C::Data, C::DataGen, C::DataSent, C::ErrMsg},
     true},
    {"Log", {}, false},
};

const char* const kErrorBalloon =
    "ZavuzaDa napotkał błędy podczas pracy, proszę przejrzeć log programu.";

}  // namespace

TFMain::TFMain(Mode mode, QWidget* parent) : QMainWindow(parent), mode_(mode) {
    // Where Tahoma is missing, a font of about its width keeps the columns readable.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans Condensed"),
                                                          QStringLiteral("Liberation Sans Narrow"),
                                                          QStringLiteral("DejaVu Sans")});
    // The 8-point font is set on the window, so every child widget that sets no font of its own
    // uses it.
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    setWindowIcon(AppIcon());

    // The link must exist before BuildPages, which connects the log view's width to it, and before
    // the signal connections below.
    link_ = new TMainWindowLinkQt(this);
    BuildActions();
    BuildMenu();
    BuildPages();
    BuildStatusBar();
    BuildTrayIcon();
    // The height adds the menu bar, so the area below it is 870 x 630.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

    // The panels ask the link for the stored text whenever they need it, besides being told of
    // each change.
    statusPanels_->SetStatusSource([this] { return link_->StoredStatusText(); });
    connect(link_, &TMainWindowLinkQt::statusTextArrived, statusPanels_,
            &TStatusPanels::StatusTextChanged);
    connect(link_, &TMainWindowLinkQt::errorIndicated, this, &TFMain::OnErrorIndication);
    connect(link_, &TMainWindowLinkQt::logRowAdded, this, &TFMain::OnLogRowAdded);
    // Single-shot: ScheduleUpdateViews starts it only when it is idle, so the notices of 100 ms
    // make one refresh.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(kRefreshDelayMs);
    connect(refreshTimer_, &QTimer::timeout, this, &TFMain::UpdateViews);
    connect(link_, &TMainWindowLinkQt::jobsChanged, this, &TFMain::ScheduleUpdateViews);
    // Only created here; this constructor never starts it.
    monitorTimer_ = new QTimer(this);
    monitorTimer_->setInterval(kMonitorPollMs);
    connect(monitorTimer_, &QTimer::timeout, this, [this] {
        UpdateViews();
        // A standing-by worker writes its own status text.
        if (mode_ == Mode::Monitor)
            ShowMonitorState();
    });

    // The log shows the messages of FormCreate already.
    EventLog::Instance().Attach(link_);
    FormCreate();
}

TFMain::~TFMain() {
    FormDestroy();
    EventLog::Instance().Detach();
}

// Finds an action by the object name that BuildActions gave it; a name that was never given yields
// nullptr.
QAction* TFMain::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

void TFMain::BuildActions() {
    // Each action is added to the window and its shortcut works anywhere in the window, so a key
    // works even on a page whose tool bar does not show the action.
    auto make = [this](const char* name, const QString& text, const QKeySequence& key) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    actPrevPage_ = make("actPrevPage", QStringLiteral("Poprzednia strona"),
                        QKeySequence(Qt::ALT | Qt::Key_Left));
    actNextPage_ = make("actNextPage", QStringLiteral("Następna strona"),
                        QKeySequence(Qt::ALT | Qt::Key_Right));
    actEsc_ = make("actEsc", QStringLiteral("Zamknij"), QKeySequence(Qt::Key_Escape));
    // Queue and delete start without keys: PageChanged gives them Backspace and Delete only on
    // pages 2 and 3.
    actQueue_ = make("actQueue", QStringLiteral("Zakolejkuj ponownie"), QKeySequence());
    actDel_ = make("actDel", QStringLiteral("Usuń"), QKeySequence());
    actQueue_->setIcon(QueueAgainIcon());
    actQueue_->setToolTip(QStringLiteral("Zakolejkuj ponownie"));
    actDel_->setIcon(DeleteJobIcon());
    actDel_->setToolTip(QStringLiteral("Usuń"));

    connect(actPrevPage_, &QAction::triggered, this, &TFMain::PrevPage);
    connect(actNextPage_, &QAction::triggered, this, &TFMain::NextPage);
    connect(actEsc_, &QAction::triggered, this, &QWidget::close);
    connect(actQueue_, &QAction::triggered, this, &TFMain::QueueSelected);
    connect(actDel_, &QAction::triggered, this, &TFMain::DeleteSelected);

    // Beside the re-queue, which generates anew: the same bytes once more.
    actResend_ =
        make("actResend", QStringLiteral("Wyślij ponownie (bez generowania)"), QKeySequence());
    actResend_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    actResend_->setToolTip(actResend_->text());
    actHistory_ = make("actHistory", QStringLiteral("Historia wysyłki"), QKeySequence());
    actHistory_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    actHistory_->setToolTip(actHistory_->text());
    connect(actResend_, &QAction::triggered, this, &TFMain::ResendSelected);
    connect(actHistory_, &QAction::triggered, this, &TFMain::ShowJobHistory);
}

void TFMain::BuildMenu() {
    QAction* miKonfiguracja = menuBar()->addAction(QStringLiteral("&Konfiguracja"));
    miKonfiguracja->setObjectName(QStringLiteral("miKonfiguracja"));
    QAction* miWyjscie = menuBar()->addAction(QStringLiteral("&Wyjście"));
    miWyjscie->setObjectName(QStringLiteral("miWyjscie"));
    connect(miKonfiguracja, &QAction::triggered, this, &TFMain::OpenSettings);
    connect(miWyjscie, &QAction::triggered, this, &QWidget::close);
}

void TFMain::BuildPages() {
    pages_ = new QTabWidget(this);
    for (int page = 0; page < kPageCount; ++page) {
        const PageInfo& info = kPages[page];
        auto* sheet = new QWidget(pages_);
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (info.toolBar) {
            auto* bar = new QToolBar(sheet);
            // The height of 41 fits the 38-pixel buttons set below with a small margin.
            bar->setFixedHeight(37 + 4);
            bar->setIconSize(QSize(32, 32));
            bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
            bar->addAction(actQueue_);
            // Resending the kept copy is offered only on the page of sent documents.
            if (page == kSentPage)
                bar->addAction(actResend_);
            bar->addAction(actDel_);
            bar->addAction(actHistory_);
            // Iterating bar->actions() visits every action added above, and each gets a button of
            // the same fixed size.
            for (QAction* action : bar->actions())
                if (QWidget* button = bar->widgetForAction(action))
                    button->setFixedSize(39, 38);
            layout->addWidget(bar);
        }
        if (!info.columns.empty()) {
            // All four grids share one selection anchor, which the window owns.
            auto* grid = new TJobGrid(info.columns, info.toolBar, &selectionAnchor_, sheet);
            grid->setObjectName(QStringLiteral("dgJob%1").arg(page));
            // Further rows are read as the operator scrolls to the end.
            grid->JobModel()->SetFetch([this, page](std::int64_t afterJobId, int count) {
                return ReadViewPage(page, afterJobId, count);
            });
            grids_[static_cast<std::size_t>(page)] = grid;
            // A double-click opens the history of the current row of the current page, the same as
            // actHistory.
            connect(grid, &QAbstractItemView::doubleClicked, this, &TFMain::ShowJobHistory);
            layout->addWidget(grid);
        } else {
            logView_ = new TLogView(sheet);
            logView_->setObjectName(QStringLiteral("dgLog"));
            // Once laid out, the log view reports its width to the link itself.
            connect(logView_, &TLogView::widthChanged, link_, &TMainWindowLinkQt::SetLogViewWidth);
            layout->addWidget(logView_);
        }
        pages_->addTab(sheet, QString::fromUtf8(info.caption));
    }
    setCentralWidget(pages_);
    // Switching tabs with the mouse moves the queue and delete keys the same way as the page
    // actions do.
    connect(pages_, &QTabWidget::currentChanged, this, &TFMain::PageChanged);
}

void TFMain::BuildStatusBar() {
    statusPanels_ = new TStatusPanels(this);
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(statusPanels_, 1);
    // Two pixels more than the panels, for the bar's frame.
    bar->setFixedHeight(TStatusPanels::kHeight + 2);
    setStatusBar(bar);
}

void TFMain::BuildTrayIcon() {
    tray_ = new QSystemTrayIcon(AppIcon(), this);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    TrayClicked();
            });
    // Platforms without a tray (offscreen, a bare X server) simply show none.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray_->show();
}

// The window is restored first, then ForceForegroundWindow is called on it.
void TFMain::TrayClicked() {
    showNormal();
    ForceForegroundWindow(this);
}

void TFMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Runs on every activation; FormActivate itself does its start-up only the first time.
        FormActivate();
    } else if (event->type() == QEvent::WindowStateChange && isMinimized() &&
               QSystemTrayIcon::isSystemTrayAvailable() && tray_->isVisible()) {
        // Minimised to the tray: no task-bar entry, only the tray icon. Without
        // a tray the window stays minimised, so it can still be brought back.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
    }
}

void TFMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The log page may not be laid out yet: the pages span the client
    // width less the page control's border. Once shown, the view reports
    // its own width.
    if (!logView_->isVisible())
        link_->SetLogViewWidth(event->size().width() - 8);
}

QString TFMain::StatusText() const {
    return link_->StoredStatusText();
}

void TFMain::OnErrorIndication() {
    // A balloon appears only while the window is minimised and balloons are enabled; each one
    // shown is counted.
    if (!balloonOnError_ || !isMinimized())
        return;
    ++balloonsShown_;
    tray_->showMessage(windowTitle(), QString::fromUtf8(kErrorBalloon), QSystemTrayIcon::Critical);
}

void TFMain::OnLogRowAdded() {
    // The log view is told whether no settings dialog is open.
    logView_->RowsAdded(settingsDialog_ == nullptr);
}

void TFMain::OpenSettings() {
    // The log view stays disabled while the modal dialog is open.
    logView_->setEnabled(false);
    struct Restore {
        TFMain* window;
        ~Restore() {
            window->settingsDialog_ = nullptr;
            window->logView_->setEnabled(true);
        }
    } restore{this};
    TFUstawienia dialog(this);
    // Non-null only during exec, which is what OnLogRowAdded tests.
    settingsDialog_ = &dialog;
    dialog.exec();
}

}  // namespace zz
