#pragma once
// Every statement on the job table VEX_JOB, for the worker and the window
// alike. Each runs on the caller's query in the caller's transaction and
// throws the database's error; the state texts come from JobStateText.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/JobState.h"

namespace zz {

class TQuery;

// Posted by the table's triggers when a job is queued or re-queued.
inline constexpr const char* kJobEventName = "VEX_JOB_NEW";

// What the worker reads of one job before it looks for the module.
struct JobHead {
    std::int64_t kon = 0;
    std::string dokument;
    std::string status;  // as stored; empty when the row is gone
};

// Numbers of the jobs the worker has to carry on (ejsIdle or ejsDone).
std::vector<int> SelectWaitingJobs(TQuery& query);
JobHead SelectJobHead(TQuery& query, int jobId);

// Stores a job's state and error text (cut to the column's 8192 bytes). The
// document is matched as well, so a row that got the same number after the
// job's own was deleted is left alone. Returns the number of rows changed.
std::uint64_t UpdateJobStatus(TQuery& query, int jobId, const std::string& dokument, JobState state,
                              const std::string& errMsg);

bool JobExists(TQuery& query, std::int64_t jobId);
// Back to ejsIdle; the table's trigger stamps DATA.
void RequeueJob(TQuery& query, std::int64_t jobId);
void DeleteJob(TQuery& query, std::int64_t jobId);

// One page of a job view: every column of at most count jobs in one state
// whose JOBID is above afterJobId, in JOBID order. The query stands on the
// page's first row. The views read their rows a page at a time, so a view
// costs what it shows, not what the table has collected.
void OpenJobViewPage(TQuery& query, JobState state, std::int64_t afterJobId, int count);

}  // namespace zz
