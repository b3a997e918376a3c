#include "engine/ExportWorker.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "base/Error.h"
#include "base/EventLog.h"
#include "base/WorkDirs.h"
#include "config/CfgValues.h"
#include "db/DbAdapter.h"
#include "db/FbEventListener.h"
#include "db/OperationDeadline.h"
#include "db/schema/ResPatches.h"
#include "engine/ExportJob.h"
#include "engine/JobTable.h"
#include "engine/RetryFolder.h"
#include "engine/WakeUpEvent.h"
#include "engine/WorkerLease.h"

namespace zz {

struct TExportWorker::Impl {
    TExportWorker& owner;
    WakeUpEvent JobListEvent{WakeUpEvent::Name()};
    std::deque<std::unique_ptr<TExportJob>> JobList;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> finished{false};
    std::mutex endLock;
    std::condition_variable ended;
    std::thread thread;
    DbSettings leaseDatabase;
    std::unique_ptr<WorkerLease> lease;
    std::unique_ptr<FbEventListener> listener;
    bool schemaReady = false;

    explicit Impl(TExportWorker& o) : owner(o) {}

    void Run() {
        // Database calls of this thread end soon after a stop, whatever the network does.
        const DeadlineScope::StopFlag stopFlag(stopRequested);
        while (!stopRequested) {
            Heartbeat();
            if (Cycle()) {
                SetStatusText("Oczekiwanie na zadania");
            } else {
                SetStatusText("Tryb rezerwowy: zadania wykonuje " + lease->ActiveHost());
            }
            JobListEvent.Wait(std::chrono::milliseconds(owner.PollIntervalMs), stopRequested);
        }
        listener.reset();
        lease.reset();  // a standby elsewhere takes over at once
        {
            std::lock_guard<std::mutex> guard(endLock);
            finished = true;
        }
        ended.notify_all();
    }

    // False when another worker holds the database's lease.
    bool Cycle() {
        try {
            const DbSettings database = ConfiguredDatabase();
            Follow(database);
            auto adapter = std::make_unique<TDbAdapter>(database);
            adapter->Silent = true;
            adapter->Connect();
            if (adapter->IsConnected()) {
                EnsureSchema(database);
                if (!lease->Acquire()) {
                    JobList.clear();  // whoever holds the lease carries them on
                    return false;
                }
                // States the database did not take go first; nothing else
                // starts before they are written.
                if (WritePending() && PollJobs(*adapter)) {
                    ProcessJobs();
                }
            } else {
                LogError("TExportWorker", "Brak połączenia z bazą danych");
            }
            adapter.reset();
            // Jobs still held keep their working folders for the next cycle.
            if (JobList.empty()) {
                RemoveTmp();
            }
        } catch (const std::exception& e) {
            LogError("TExportWorker", e.what());
        }
        return true;
    }

    void Heartbeat() {
        if (owner.OnHeartbeat) {
            owner.OnHeartbeat();
        }
    }

    // The lease and the event listener go with the configured database.
    void Follow(const DbSettings& database) {
        if (lease && database == leaseDatabase) {
            return;
        }
        listener.reset();
        lease.reset();
        schemaReady = false;
        leaseDatabase = database;
        lease = std::make_unique<WorkerLease>(database);
        // Jobs queued on any computer wake the worker at once; the poll stays.
        listener = std::make_unique<FbEventListener>(database, kJobEventName,
                                                     [this] { JobListEvent.Post(); });
    }

    // Once per database, before its first jobs: the objects this worker
    // relies on (the lease table among them) are installed or completed.
    void EnsureSchema(const DbSettings& database) {
        if (schemaReady) {
            return;
        }
        if (!InstallPatches(database.databaseip, database.databaseloc, database.login,
                            database.password, [this] { return stopRequested.load(); })) {
            throw Error("Nie udało się sprawdzić obiektów programu w bazie danych");
        }
        schemaReady = true;
        LogOk("Obiekty programu w bazie danych są aktualne");
    }

    // The jobs whose state the database did not take are written back; false
    // while that still fails. Jobs that have ended leave the list then.
    bool WritePending() {
        for (auto& job : JobList) {
            if (job->WriteBackPending() && !job->WriteStatus()) {
                lease->Forget();
                return false;
            }
        }
        std::erase_if(JobList, [](const auto& job) { return !Continues(*job); });
        return true;
    }

    // False when a load found the database gone: no job step starts then.
    bool PollJobs(TDbAdapter& adapter) {
        if (!ListFolders(GetRetryDir(), "*").empty()) {
            // Jobs deleted while they waited for another attempt leave their documents.
            SweepKeptDocuments(SelectRetryingJobs(adapter.Query));
        }
        for (const int jobId : SelectWaitingJobs(adapter.Query)) {
            if (Holds(jobId)) {
                continue;  // already in hand since an earlier cycle
            }
            auto job = std::make_unique<TExportJob>(jobId);
            job->Load();
            if (job->LostDatabase()) {
                // Its row stays as it is for a poll once the database answers.
                lease->Forget();
                return false;
            }
            JobList.push_back(std::move(job));
        }
        return true;
    }

    bool Holds(int jobId) const {
        return std::any_of(JobList.begin(), JobList.end(),
                           [jobId](const auto& job) { return job->JobId() == jobId; });
    }

    // A job that waits for another delivery attempt is let go: a poll after
    // its NEXT_TRY takes it up again with its kept documents.
    static bool Continues(const TExportJob& job) {
        return job.State() == ejsIdle || (job.State() == ejsDone && !job.WaitsForRetry());
    }

    void ProcessJobs() {
        while (!JobList.empty()) {
            if (!lease->Held()) {
                // The lease could not be renewed in time: another worker may
                // take over any moment, so no step starts here any more.
                JobList.clear();
                return;
            }
            if (stopRequested) {
                // Jobs not begun stay ejsIdle in the table for the next run.
                std::erase_if(JobList, [](const auto& job) { return job->State() == ejsIdle; });
                if (JobList.empty()) {
                    return;
                }
            }
            Heartbeat();
            // Taken off first: a job whose Process throws is dropped without a write-back
            // and picked up again by a later poll.
            std::unique_ptr<TExportJob> job = std::move(JobList.front());
            JobList.pop_front();
            job->Process();
            if (!job->WriteStatus()) {
                // The job keeps its state, written back first when the
                // database answers again; until then no step of any job
                // starts, and the lease's hold no longer counts.
                lease->Forget();
                JobList.push_front(std::move(job));
                return;
            }
            if (Continues(*job)) {
                JobList.push_back(std::move(job));
            }
        }
    }
};

TExportWorker::TExportWorker() : impl_(std::make_unique<Impl>(*this)) {}

TExportWorker::~TExportWorker() {
    RequestStop();
    if (impl_->thread.joinable()) {
        impl_->JobListEvent.Post();
        impl_->thread.join();
    }
}

void TExportWorker::Start() {
    if (!impl_->thread.joinable()) {
        impl_->thread = std::thread([this] { impl_->Run(); });
    }
}

void TExportWorker::RequestStop() {
    impl_->stopRequested = true;
}

void TExportWorker::WakeUp() {
    WakeUpEvent(WakeUpEvent::Name()).Post();
}

bool TExportWorker::WaitFor(std::chrono::milliseconds timeout) {
    if (!impl_->thread.joinable()) {
        return true;
    }
    std::unique_lock<std::mutex> guard(impl_->endLock);
    if (!impl_->ended.wait_for(guard, timeout, [this] { return impl_->finished.load(); })) {
        return false;
    }
    guard.unlock();
    impl_->thread.join();
    return true;
}

bool TExportWorker::Finished() const {
    return impl_->finished;
}

}  // namespace zz
