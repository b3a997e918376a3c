/*
 * Carries notices from worker threads to the GUI thread without making the caller wait. The status
 * text is kept under statusLock_ and read back by StoredStatusText. Each notice is queued to this
 * object's thread, where the matching signal is emitted. PostOnce coalesces repeated notices of
 * one kind through its pending flag, while error indications are queued one by one.
 */
#include "gui/mainwindow/MainWindowLinkQt.h"

namespace zz {

TMainWindowLinkQt::TMainWindowLinkQt(QObject* parent) : QObject(parent) {}

void TMainWindowLinkQt::PostOnce(std::atomic<bool>& pending, void (TMainWindowLinkQt::*signal)()) {
    // exchange sets the flag and returns its old value. A true result means an emit is already
    // queued, and that emit will show the latest state.
    if (pending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this, &pending, signal] {
            // The flag is cleared before emitting, so a change made while the slots run posts a
            // new notice instead of being lost.
            pending.store(false);
            emit(this->*signal)();
        },
        Qt::QueuedConnection);
}

void TMainWindowLinkQt::StatusText(const std::string& text) {
    {
        std::lock_guard guard(statusLock_);
        statusText_ = QString::fromStdString(text);
    }
    // The text is stored before posting, so the slot that reads StoredStatusText sees at least
    // this text.
    PostOnce(statusNoticePending_, &TMainWindowLinkQt::statusTextArrived);
}

QString TMainWindowLinkQt::StoredStatusText() const {
    std::lock_guard guard(statusLock_);
    return statusText_;
}

void TMainWindowLinkQt::ErrorIndication() {
    // Every error counts (a balloon each), so these are not coalesced.
    QMetaObject::invokeMethod(
        this, [this] { emit errorIndicated(); }, Qt::QueuedConnection);
}

void TMainWindowLinkQt::LogRowAdded() {
    PostOnce(rowNoticePending_, &TMainWindowLinkQt::logRowAdded);
}

void TMainWindowLinkQt::JobsChanged() {
    PostOnce(jobsNoticePending_, &TMainWindowLinkQt::jobsChanged);
}

}  // namespace zz
