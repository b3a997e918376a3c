#include "engine/ExportWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "base/Error.h"
#include "base/EventLog.h"
#include "base/WorkDirs.h"
#include "config/CfgValues.h"
#include "db/DbAdapter.h"
#include "engine/ExportJob.h"
#include "engine/WakeUpEvent.h"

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

    explicit Impl(TExportWorker& o) : owner(o) {}

    void Run() {
        while (!stopRequested) {
            Cycle();
            SetStatusText("Oczekiwanie na zadania");
            JobListEvent.Wait(std::chrono::milliseconds(owner.PollIntervalMs), stopRequested);
        }
        {
            std::lock_guard<std::mutex> guard(endLock);
            finished = true;
        }
        ended.notify_all();
    }

    void Cycle() {
        try {
            auto adapter = std::make_unique<TDbAdapter>(ConfiguredDatabase());
            adapter->Silent = true;
            adapter->Connect();
            if (adapter->IsConnected()) {
                PollJobs(*adapter);
                ProcessJobs();
            } else {
                LogError("TExportWorker", "Brak połączenia z bazą danych");
            }
            adapter.reset();
            RemoveTmp();
        } catch (const std::exception& e) {
            LogError("TExportWorker", e.what());
        }
    }

    void PollJobs(TDbAdapter& adapter) {
        TQuery& q = adapter.Query;
        q.SetSql("select jobid\r\nfrom vex_job\r\nwhere status=\"ejsIdle\" or status=\"ejsDone\"");
        q.Open();
        for (; !q.Eof(); q.Next()) {
            auto job = std::make_unique<TExportJob>(static_cast<int>(q.AsInteger("jobid")));
            job->Load();
            JobList.push_back(std::move(job));
        }
        q.Close();
    }

    void ProcessJobs() {
        while (!JobList.empty()) {
            // Taken off first: a job whose Process throws is dropped without a write-back
            // and picked up again by a later poll.
            std::unique_ptr<TExportJob> job = std::move(JobList.front());
            JobList.pop_front();
            job->Process();
            job->WriteStatus();
            if (job->State() == ejsIdle || job->State() == ejsDone) {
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
