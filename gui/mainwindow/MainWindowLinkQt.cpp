#include "gui/mainwindow/MainWindowLinkQt.h"

#include <QThread>

namespace zz {

TMainWindowLinkQt::TMainWindowLinkQt(QObject* parent) : QObject(parent) {}

void TMainWindowLinkQt::RunOnGuiThread(const std::function<void()>& call) {
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void TMainWindowLinkQt::StatusText(const std::string& text) {
    const QString copy = QString::fromStdString(text);
    RunOnGuiThread([this, &copy] { emit statusTextArrived(copy); });
}

void TMainWindowLinkQt::ErrorIndication() {
    RunOnGuiThread([this] { emit errorIndicated(); });
}

void TMainWindowLinkQt::LogRowAdded() {
    if (rowNoticePending_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            rowNoticePending_.store(false);
            emit logRowAdded();
        },
        Qt::QueuedConnection);
}

void TMainWindowLinkQt::JobsChanged() {
    if (jobsNoticePending_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            jobsNoticePending_.store(false);
            emit jobsChanged();
        },
        Qt::QueuedConnection);
}

}  // namespace zz
