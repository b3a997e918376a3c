// Start-up and shutdown of the server around the main window: FormCreate,
// the first activation, the close confirmation, the shutdown with its
// watchdog, and FormDestroy.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <thread>

#include "base/AppTitle.h"
#include "base/EventLog.h"
#include "base/MessageBoxes.h"
#include "base/WorkDirs.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "db/Query.h"
#include "db/schema/ResPatches.h"
#include "engine/ExportWorker.h"
#include "gui/mainwindow/FMain.h"
#include "gui/mainwindow/JobGrid.h"
#include "gui/mainwindow/MainWindowLinkQt.h"
#include "gui/mainwindow/StatusPanels.h"
#include "gui/mainwindow/Terminator.h"

namespace zz {

namespace {

// Serves what other threads hand to the window (status texts, error
// indications, message boxes) while this thread waits for them; the
// operator's input waits until the wait is over.
template <typename Done>
void WaitServing(Done done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

void TFMain::FormCreate() {
    link_->StatusText("Brak");
    activated_ = false;
    watchdog_.reset();
    adapter_.reset();
    settingsDialog_ = nullptr;

    pages_->setCurrentIndex(2);
    PageChanged();
    grids_[2]->setFocus();

    const QString caption = QString::fromStdString(ProgramCaption());
    setWindowTitle(caption);
    tray_->setToolTip(caption);
    SetAppTitle(caption.toStdString());

    AppConfig().LoadConfig("config.ini");  // this time the log shows its lines
    balloonOnError_ = AppConfig().Values().BalloonTip;
    // A monitor asked for runs no worker at all.
    if (mode_ == Mode::Server)
        worker_ = std::make_unique<TExportWorker>();
    selectionAnchor_ = 0;
}

void TFMain::FormActivate() {
    // Boxes of the schema installation re-activate the window meanwhile; a
    // window already closing starts nothing.
    if (activated_ || activating_ || closing_ || closed_)
        return;
    activating_ = true;
    adapter_ = std::make_unique<TDbAdapter>(ConfiguredDatabase());
    const bool connected = adapter_->Connect();
    // A box of the installation runs the event loop, where a close may be
    // asked for: the start-up then goes no further, and the close follows.
    if (connected && !closePending_) {
        const ConfigValues config = AppConfig().Values();
        InstallPatches(config.databaseip, config.databaseloc, config.login, config.pass,
                       [this] { return closePending_; });
    }
    if (!closePending_) {
        // Another process's worker already runs the jobs: this window shows
        // them as a monitor does while its own worker stands by, and takes
        // over when that worker's lease expires.
        standby_ = mode_ == Mode::Server && connected && AnotherWorkerActive();
        if (connected)
            UpdateViews();
        ShowStartInfo(connected);
        if (IsMonitor()) {
            ShowMonitorState();
            monitorTimer_->start();
        }
        if (mode_ == Mode::Server && !keepWorkerSuspended_) {
            // Started also without a connection: every cycle opens its own.
            worker_->Start();
            workerStarted_ = true;
        }
    }
    activated_ = true;
    activating_ = false;
    if (closePending_) {
        closePending_ = false;
        close();
    }
}

void TFMain::ShowStartInfo(bool connected) {
    statusPanels_->SetPanelText(
        0, QStringLiteral("Uruchomiono:\r") +
               QDateTime::currentDateTime().toString(QStringLiteral("yy.MM.dd hh:mm")));
    if (connected) {
        const ConfigValues config = AppConfig().Values();
        statusPanels_->SetPanelText(
            1, QStringLiteral("Baza danych: ") + QString::fromStdString(config.databaseip) +
                   QLatin1Char(':') + QString::fromStdString(config.databaseloc));
    } else {
        statusPanels_->SetPanelText(1, QStringLiteral("Baza danych: BRAK POŁĄCZENIA"));
    }
}

void TFMain::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    if (closing_ || closePending_ || (!closeConfirmed_ && !AskYesNo(kCloseQuestion))) {
        event->ignore();
        return;
    }
    if (activating_) {
        // The start-up runs below this call; the close follows its return.
        closeConfirmed_ = true;
        closePending_ = true;
        event->ignore();
        return;
    }
    closing_ = true;
    Shutdown();
    closed_ = true;
    event->accept();
    emit closedForGood();
}

bool TFMain::CloseUnconfirmed() {
    closeConfirmed_ = true;
    return close();
}

void TFMain::Shutdown() {
    monitorTimer_->stop();
    refreshTimer_->stop();
    watchdog_ = std::make_unique<TTerminator>();
    StopWorker();
    // The working folders belong to the worker; a monitor beside a service
    // of the same program folder leaves the service's folders alone.
    if (mode_ == Mode::Server && !standby_)
        RemoveTmp();
}

void TFMain::StopWorker() {
    if (!worker_)
        return;
    worker_->RequestStop();
    TExportWorker::WakeUp();
    if (workerStarted_)
        WaitServing([this] { return worker_->WaitFor(std::chrono::milliseconds(20)); });
    worker_.reset();
}

void TFMain::FormDestroy() {
    if (watchdog_) {
        watchdog_->Terminate();
        // Its question, when already asked, is shown by this thread.
        WaitServing([this] { return watchdog_->Finished(); });
        watchdog_.reset();
    }
    // A window destroyed without the shutdown still stops its worker first.
    StopWorker();
    for (auto& query : viewQueries_)
        query.reset();
    adapter_.reset();
}

}  // namespace zz
