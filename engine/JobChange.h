#pragma once
// What an operator does to finished jobs, from the window or the dashboard
// alike: queue them again (they are generated anew) or delete them. Only
// the jobs of the views of sent and failed jobs are offered.
#include <cstdint>

#include "engine/JobState.h"

namespace zz {

class TQuery;

enum class JobChange { Queue, Delete };

// The question the operator answers before the change.
const char* JobChangeQuestion(JobChange change);
// Sent and failed jobs only: the others are the worker's.
bool OperatorMayChange(JobState state);
// Applies the change when the job is still in the state of the view it was
// picked from; throws zz::Error "Nie znaleziono JOBID" when it is gone or has
// moved on (re-queued or deleted by someone else meanwhile), and the
// database's error. Runs in the caller's transaction; the caller commits.
void ApplyJobChange(TQuery& query, JobChange change, std::int64_t jobId, JobState shown);

}  // namespace zz
