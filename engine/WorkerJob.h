#pragma once
// A job in the worker's hands with the destination of its module: generated
// on the worker's thread, delivered in its destination's lane, and kept by
// the worker across cycles while its state waits to be written back.
#include <functional>
#include <memory>
#include <string>

#include "engine/ExportJob.h"
#include "engine/facts/JobOutcome.h"
#include "engine/lanes/LaneJob.h"

namespace zz {

class WorkerJob : public LaneJob {
public:
    // report hears how each step ended (the operators' facts and alerts).
    using Report = std::function<void(const JobOutcome&)>;
    WorkerJob(std::unique_ptr<TExportJob> job, std::string destination, Report report = {});
    // Removes the job's working files from the temporary folder.
    ~WorkerJob() override;

    int JobId() const override { return job_->JobId(); }
    // One step of the job, then its write-back; false when the write-back
    // failed. An error that escapes the step drops the job without a
    // write-back: a later poll takes its row up again.
    bool Step();
    bool Deliver() override { return Step(); }

    TExportJob& Job() { return *job_; }
    const std::string& Destination() const { return destination_; }

private:
    std::unique_ptr<TExportJob> job_;
    std::string destination_;
    Report report_;
};

// How a step of job that took seconds ended, as WorkerJob reports it.
JobOutcome OutcomeOf(const TExportJob& job, JobStep step, const std::string& destination,
                     double seconds);

}  // namespace zz
