#include "engine/ExportWorker.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "base/Error.h"
#include "base/EventLog.h"
#include "base/WorkDirs.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "db/FbEventListener.h"
#include "db/OperationDeadline.h"
#include "db/schema/ResPatches.h"
#include "engine/ExportJob.h"
#include "engine/JobTable.h"
#include "engine/RetryFolder.h"
#include "engine/WakeUpEvent.h"
#include "engine/WorkerJob.h"
#include "engine/WorkerLease.h"
#include "engine/alerts/Alerts.h"
#include "engine/facts/ServerFacts.h"
#include "engine/lanes/DeliveryLanes.h"
#include "engine/lanes/GenerationQueue.h"
#include "engine/lanes/StatusBoard.h"
#include "engine/records/ArchivePruner.h"

namespace zz {

namespace {

// How long the worker waits at most for a lane to make room before it looks
// for wake-ups again.
constexpr std::chrono::milliseconds kLaneWait{100};

// Every job the worker hands to its lanes is a WorkerJob.
std::unique_ptr<WorkerJob> Own(std::unique_ptr<LaneJob> job) {
    return std::unique_ptr<WorkerJob>(static_cast<WorkerJob*>(job.release()));
}

}  // namespace

struct TExportWorker::Impl {
    TExportWorker& owner;
    WakeUpEvent JobListEvent{WakeUpEvent::Name()};
    // Jobs kept across cycles: their state waits to be written back, or they
    // were generated and wait for delivery when a cycle lost its database.
    std::deque<std::unique_ptr<WorkerJob>> JobList;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> finished{false};
    std::mutex endLock;
    std::condition_variable ended;
    std::thread thread;
    DbSettings leaseDatabase;
    std::unique_ptr<WorkerLease> lease;
    std::unique_ptr<FbEventListener> listener;
    bool schemaReady = false;
    // Mails of incidents on a thread of their own; ends after the worker's thread.
    Alerts alerts;

    explicit Impl(TExportWorker& o) : owner(o) {}

    // How a job's step ended: counted for the operators, told to the alerts.
    void Tell(const JobOutcome& outcome) {
        ServerFacts::Instance().StepEnded(outcome);
        alerts.Report(outcome);
    }

    WorkerJob::Report Reporter() {
        return [this](const JobOutcome& outcome) { Tell(outcome); };
    }

    void DatabaseAnswered(bool answered) {
        ServerFacts::Instance().DatabaseAnswered(answered);
        if (answered) {
            alerts.DatabaseAnswered();
        } else {
            alerts.DatabaseFailed("Brak połączenia z bazą danych");
        }
    }

    void Run() {
        // Database calls of this thread end soon after a stop, whatever the network does.
        const DeadlineScope::StopFlag stopFlag(stopRequested);
        // Kept copies older than archivedays go now and once a day, beside the jobs.
        const ArchivePruner pruner;
        while (!stopRequested) {
            Heartbeat();
            if (Cycle()) {
                SetStatusText("Oczekiwanie na zadania");
            } else {
                SetStatusText("Tryb rezerwowy: zadania wykonuje " + lease->ActiveHost());
            }
            JobListEvent.Wait(std::chrono::milliseconds(owner.PollIntervalMs), stopRequested);
        }
        JobList.clear();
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
            DatabaseAnswered(adapter->IsConnected());
            if (adapter->IsConnected()) {
                EnsureSchema(database);
                if (!lease->Acquire()) {
                    ServerFacts::Instance().Role(WorkerRole::Standby, lease->ActiveHost());
                    JobList.clear();  // whoever holds the lease carries them on
                    return false;
                }
                ServerFacts::Instance().Role(WorkerRole::Active, lease->ActiveHost());
                // States the database did not take go first; nothing else
                // starts before they are written.
                if (WritePending()) {
                    RunJobs(*adapter);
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
            if (job->Job().WriteBackPending() && !job->Job().WriteStatus()) {
                lease->Forget();
                return false;
            }
        }
        std::erase_if(JobList, [](const auto& job) { return !Continues(job->Job()); });
        return true;
    }

    // A job that waits for another delivery attempt is let go: a poll after
    // its NEXT_TRY takes it up again with its kept documents.
    static bool Continues(const TExportJob& job) {
        return job.State() == ejsIdle || (job.State() == ejsDone && !job.WaitsForRetry());
    }

    // Generation on this thread, one job at a time in job order; delivery in
    // the lanes of the destinations beside it. Ends when every job is
    // delivered, or at a stop, a lost lease or a lost database.
    void RunJobs(TDbAdapter& adapter) {
        if (!ListFolders(GetRetryDir(), "*").empty()) {
            // Jobs deleted while they waited for another attempt leave their documents.
            SweepKeptDocuments(SelectRetryingJobs(adapter.Query));
        }
        GenerationQueue queue;
        Poll(adapter, queue, {});
        if (queue.Empty() && JobList.empty()) {
            return;
        }
        StatusBoard board;
        DeliveryLanes lanes(
            AppConfig().Values().deliverylanes, stopRequested,
            [this] { return lease->Held() && !stopRequested; }, board);
        // Generated in an earlier cycle: they wait for their lanes only.
        for (auto& job : JobList) {
            const std::string destination = job->Destination();
            lanes.Hand(destination, std::move(job));
        }
        JobList.clear();
        const bool databaseLost = !Generate(queue, lanes, board);
        if (databaseLost) {
            lanes.Halt();
        }
        for (auto& job : lanes.Close([this] { Heartbeat(); })) {
            JobList.push_back(Own(std::move(job)));
        }
        if (stopRequested || !lease->Held()) {
            // At a stop generated jobs stay ejsDone for the next run; without
            // the lease another worker may take over any moment.
            JobList.clear();
        } else if (databaseLost || lanes.Halted()) {
            // The jobs keep their states, written back first when the
            // database answers again; until then no step of any job starts,
            // and the lease's hold no longer counts.
            lease->Forget();
        }
    }

    // False when the database went away: a load found it gone, a write-back
    // failed (the job is kept), or a poll failed.
    bool Generate(GenerationQueue& queue, DeliveryLanes& lanes, StatusBoard& board) {
        auto nextPoll = std::chrono::steady_clock::now() + PollInterval();
        while (!stopRequested && !lanes.Halted() && lease->Held()) {
            const auto next =
                queue.Take([&lanes](const std::string& to) { return lanes.Admits(to); });
            if (next) {
                Heartbeat();
                if (!GenerateJob(*next, lanes, board)) {
                    return false;
                }
                continue;
            }
            if (queue.Empty() && lanes.Idle()) {
                break;
            }
            lanes.WaitForChange(kLaneWait);
            Heartbeat();
            // Jobs queued meanwhile join those in hand without waiting for the lanes.
            if (JobListEvent.TryWait() || std::chrono::steady_clock::now() >= nextPoll) {
                nextPoll = std::chrono::steady_clock::now() + PollInterval();
                if (!PollAgain(queue, lanes.Held())) {
                    return false;
                }
            }
        }
        return true;
    }

    std::chrono::milliseconds PollInterval() const {
        return std::chrono::milliseconds(owner.PollIntervalMs);
    }

    // Adds the waiting jobs not yet in hand to queue; inLanes is taken before
    // the statement, so a job that left a lane since is no longer waiting in
    // it. Throws the database's error.
    void Poll(TDbAdapter& adapter, GenerationQueue& queue, const std::set<int>& inLanes) {
        const ConfigValues globals = AppConfig().Values();
        for (const WaitingJob& waiting : SelectWaitingJobs(adapter.Query)) {
            if (!queue.Holds(waiting.jobId) && !inLanes.contains(waiting.jobId) &&
                !Holds(waiting.jobId)) {
                queue.Add(waiting.jobId,
                          waiting.module ? DestinationKey(*waiting.module, globals) : "");
            }
        }
    }

    // A poll while the lanes work, on an attachment of its own; false when it failed.
    bool PollAgain(GenerationQueue& queue, const std::set<int>& inLanes) {
        try {
            TDbAdapter adapter{ConfiguredDatabase()};
            adapter.Silent = true;
            if (!adapter.Connect()) {
                throw Error("Brak połączenia z bazą danych");
            }
            Poll(adapter, queue, inLanes);
            return true;
        } catch (const std::exception& e) {
            LogError("TExportWorker", e.what());
            return false;
        }
    }

    bool Holds(int jobId) const {
        return std::any_of(JobList.begin(), JobList.end(),
                           [jobId](const auto& job) { return job->JobId() == jobId; });
    }

    // Loads the job and, waiting for generation, generates it; a generated
    // job goes to its destination's lane. False when the database went away.
    bool GenerateJob(const GenerationQueue::Entry& entry, DeliveryLanes& lanes,
                     StatusBoard& board) {
        // The status names the job from its load on: the load is part of its turn.
        board.GenerationBegins(entry.jobId);
        auto loaded = std::make_unique<TExportJob>(entry.jobId);
        loaded->Load();
        if (loaded->LostDatabase()) {
            board.GenerationEnds();
            Tell(OutcomeOf(*loaded, JobStep::Load, entry.destination, 0));
            // Its row stays as it is for a poll once the database answers.
            loaded->RemoveWorkingFiles();
            return false;
        }
        auto job = std::make_unique<WorkerJob>(std::move(loaded), entry.destination, Reporter());
        // A job loaded in ejsDone was generated in an earlier run: its lane delivers it.
        const bool written = job->Job().State() == ejsDone || job->Step();
        board.GenerationEnds();
        if (!written) {
            JobList.push_back(std::move(job));  // its state is written first next time
            return false;
        }
        if (Continues(job->Job()) && !stopRequested) {
            lanes.Hand(entry.destination, std::move(job));
        }
        return true;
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
