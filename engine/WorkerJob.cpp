#include "engine/WorkerJob.h"

#include <chrono>

#include "base/EventLog.h"

namespace zz {

WorkerJob::WorkerJob(std::unique_ptr<TExportJob> job, std::string destination, Report report)
    : job_(std::move(job)), destination_(std::move(destination)), report_(std::move(report)) {
    job_->LeaveStatusText();
}

WorkerJob::~WorkerJob() {
    job_->RemoveWorkingFiles();
}

bool WorkerJob::Step() {
    // A job whose load failed only has that failure written back.
    const JobState before = job_->State();
    const JobStep step = before == ejsIdle   ? JobStep::Generation
                         : before == ejsDone ? JobStep::Delivery
                                             : JobStep::Load;
    const auto began = std::chrono::steady_clock::now();
    try {
        job_->Process();
    } catch (const std::exception& e) {
        LogError("TExportWorker", e.what());
        return true;
    }
    if (report_) {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        report_(OutcomeOf(*job_, step, destination_, took.count()));
    }
    // A delivery that found the database gone has nothing to write: the job
    // stays with the worker, unchanged, like one whose write-back failed.
    return !job_->LostDatabase() && job_->WriteStatus();
}

JobOutcome OutcomeOf(const TExportJob& job, JobStep step, const std::string& destination,
                     double seconds) {
    JobOutcome outcome;
    outcome.step = step;
    outcome.jobId = job.JobId();
    outcome.kon = job.Kon();
    outcome.dokument = job.Dokument();
    outcome.modId = job.ModId();
    outcome.plugName = job.PlugName();
    outcome.destination = destination;
    outcome.viaGlobalAccount = job.ViaGlobalAccount();
    // A generation ends in ejsDone, a delivery in ejsSent; a delivery that
    // waits for another attempt failed all the same.
    outcome.ok = step != JobStep::Load &&
                 job.State() == (step == JobStep::Generation ? ejsDone : ejsSent) &&
                 !job.WaitsForRetry();
    outcome.retrying = job.WaitsForRetry();
    outcome.lostDatabase = job.LostDatabase();
    outcome.error = job.ErrMsg();
    outcome.seconds = seconds;
    return outcome;
}

}  // namespace zz
