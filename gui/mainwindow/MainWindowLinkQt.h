#pragma once
// The main window link over Qt: the two synchronous calls (status text,
// error indication) reach the GUI thread as blocking queued calls, or run
// at once when made on the GUI thread; the two notices are posted and
// coalesce while one is pending.
#include <QObject>
#include <QString>
#include <atomic>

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

signals:
    void statusTextArrived(const QString& text);  // WM_STATUS_TEXT
    void errorIndicated();                        // WM_LOG_ERROR
    void logRowAdded();                           // WM_LOG_ROW_ADDED
    void jobsChanged();                           // WM_JOBS_CHANGED

private:
    void RunOnGuiThread(const std::function<void()>& call);

    std::atomic<int> logViewWidth_{kInitialLogWidth};
    std::atomic<bool> rowNoticePending_{false};
    std::atomic<bool> jobsNoticePending_{false};
};

}  // namespace zz
