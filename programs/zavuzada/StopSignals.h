#pragma once
// SIGINT and SIGTERM as an event of the GUI thread: blocked in every thread
// from the start of main, read through a signalfd watched by the event loop.
#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace zz {

class TFMain;

class StopSignals : public QObject {
    Q_OBJECT
public:
    // Call first in main, before any thread exists, so that all inherit it.
    static void Block();

    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// A stop closes the window without its question, also while it sits hidden
// in the tray; during the start-up the close follows once that has returned.
void CloseOnStop(StopSignals& stops, TFMain& window);

}  // namespace zz
