#pragma once
// The main window link over Qt. No call waits for the GUI thread: the status
// text is stored here under a lock (the window draws what is stored) and a
// notice is posted; the error indication and the two other notices are
// posted too, and each coalesces while one is pending. A worker so never
// waits behind whatever the GUI thread is doing (a refresh of the views, a
// modal box).
#include <QObject>
#include <QString>
#include <atomic>
#include <mutex>

#include "base/MainWindowLink.h"

namespace zz {

class TMainWindowLinkQt : public QObject, public IMainWindowLink {
    Q_OBJECT
public:
    static constexpr int kInitialLogWidth = 862;

    explicit TMainWindowLinkQt(QObject* parent = nullptr);

    void StatusText(const std::string& text) override;
    void ErrorIndication() override;
    void LogRowAdded() override;
    void JobsChanged() override;
    int LogViewWidth() const override { return logViewWidth_.load(); }

    void SetLogViewWidth(int width) { logViewWidth_.store(width); }
    // The status text last stored, from any thread.
    QString StoredStatusText() const;

signals:
    void statusTextArrived();  // WM_STATUS_TEXT: the stored text changed
    void errorIndicated();     // WM_LOG_ERROR
    void logRowAdded();        // WM_LOG_ROW_ADDED
    void jobsChanged();        // WM_JOBS_CHANGED

private:
    // Posts emit of signal unless a notice of that kind is still pending.
    void PostOnce(std::atomic<bool>& pending, void (TMainWindowLinkQt::*signal)());

    std::atomic<int> logViewWidth_{kInitialLogWidth};
    mutable std::mutex statusLock_;
    QString statusText_;
    std::atomic<bool> statusNoticePending_{false};
    std::atomic<bool> rowNoticePending_{false};
    std::atomic<bool> jobsNoticePending_{false};
};

}  // namespace zz
