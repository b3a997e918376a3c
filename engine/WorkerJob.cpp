#include "engine/WorkerJob.h"

#include "base/EventLog.h"

namespace zz {

WorkerJob::WorkerJob(std::unique_ptr<TExportJob> job, std::string destination)
    : job_(std::move(job)), destination_(std::move(destination)) {
    job_->LeaveStatusText();
}

WorkerJob::~WorkerJob() {
    job_->RemoveWorkingFiles();
}

bool WorkerJob::Step() {
    try {
        job_->Process();
    } catch (const std::exception& e) {
        LogError("TExportWorker", e.what());
        return true;
    }
    return job_->WriteStatus();
}

}  // namespace zz
