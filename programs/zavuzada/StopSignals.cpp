/*
 * Turns SIGINT and SIGTERM into a Qt signal. Block masks them before any thread starts, the
 * constructor reads them from a non-blocking signalfd watched by a QSocketNotifier, and
 * CloseOnStop connects stopRequested to the window's unconfirmed close.
 */
#include "programs/zavuzada/StopSignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "base/StopSignals.h"
#include "gui/mainwindow/FMain.h"

namespace zz {

void StopSignals::Block() {
    BlockStopSignals();
}

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    const sigset_t set = StopSignalSet();
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info;
        // Drains every pending signal so the notifier does not fire again for them; several queued
        // signals give one stopRequested.
        while (read(fd_, &info, sizeof info) == sizeof info) {
        }
        emit stopRequested();
    });
}

StopSignals::~StopSignals() {
    notifier_.reset();
    if (fd_ >= 0)
        close(fd_);
}

void CloseOnStop(StopSignals& stops, TFMain& window) {
    QObject::connect(&stops, &StopSignals::stopRequested, &window,
                     [&window] { window.CloseUnconfirmed(); });
}

}  // namespace zz
