#pragma once
// The background thread that polls VEX_JOB and carries every waiting job to
// ejsSent or ejsError: it generates the jobs one at a time in job order while
// the delivery lanes of their destinations (engine/lanes) deliver them beside
// it. Created suspended; reaches the window only through the event log's main
// window link. While it runs, the kept copies of deliveries older than
// archivedays are pruned beside it (engine/records/ArchivePruner.h).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace zz {

class TExportWorker {
public:
    TExportWorker();   // created suspended
    ~TExportWorker();  // requests a stop and joins
    TExportWorker(const TExportWorker&) = delete;
    TExportWorker& operator=(const TExportWorker&) = delete;

    void Start();  // resume: the first cycle begins at once
    // Seen between job steps: the step under way (a generation, a message in
    // each lane) ends with its write-back; generated jobs stay ejsDone and
    // jobs not yet begun ejsIdle in the table; then the thread ends.
    void RequestStop();
    // Posts the named semaphore "/JobListEvent"; any local process can do the same.
    static void WakeUp();
    // Waits up to timeout for the thread to end; true when it has ended.
    bool WaitFor(std::chrono::milliseconds timeout);
    bool Finished() const;

    int PollIntervalMs = 3000;
    // Called by the worker's thread at every cycle, before every generation
    // and while it waits for the lanes (a service manager's watchdog); set
    // before Start.
    std::function<void()> OnHeartbeat;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zz
