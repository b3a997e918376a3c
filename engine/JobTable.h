#pragma once
// Every statement on the job table VEX_JOB, for the worker and the window
// alike. Each runs on the caller's query in the caller's transaction and
// throws the database's error; the state texts come from JobStateText.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/JobState.h"
#include "engine/lanes/Destination.h"

namespace zz {

class TQuery;

// Posted by the table's triggers when a job is queued or re-queued.
inline constexpr const char* kJobEventName = "VEX_JOB_NEW";

// What the worker reads of one job before it looks for the module.
struct JobHead {
    std::int64_t kon = 0;
    std::string dokument;
    std::string status;  // as stored; empty when the row is gone
    int attempts = 0;    // failed delivery attempts so far
};

// The delivery attempts that a write-back stores with the state.
struct JobAttempts {
    int failed = 0;  // ATTEMPTS
    // NEXT_TRY: this long after now by the database's clock; none stores null.
    std::optional<std::int64_t> nextTryInMs;
};

// A job the worker has to carry on, with the destination columns of its
// module; none when no module or several match (its load fails).
struct WaitingJob {
    int jobId = 0;
    std::optional<DestinationColumns> module;
};

// The jobs the worker has to carry on, in job order: ejsIdle, and ejsDone
// unless its next attempt is still to come by the database's clock.
std::vector<WaitingJob> SelectWaitingJobs(TQuery& query);
// Numbers of the ejsDone jobs with failed delivery attempts, due or not.
std::vector<int> SelectRetryingJobs(TQuery& query);
JobHead SelectJobHead(TQuery& query, int jobId);

// Stores a job's state, error text (cut to the column's 8192 bytes) and
// attempts. The document is matched as well, so a row that got the same
// number after the job's own was deleted is left alone. Returns the number of
// rows changed.
std::uint64_t UpdateJobStatus(TQuery& query, int jobId, const std::string& dokument, JobState state,
                              const std::string& errMsg, const JobAttempts& attempts = {});

// Both act on the job only while it is in state from (the view it was
// picked from) and return the number of rows changed: 0 when it has gone or
// moved on. Back to ejsIdle with no failed attempts; the table's trigger
// stamps DATA.
std::uint64_t RequeueJob(TQuery& query, std::int64_t jobId, JobState from);
std::uint64_t DeleteJob(TQuery& query, std::int64_t jobId, JobState from);

// One page of a job view: every column of at most count jobs in one state
// whose JOBID is above afterJobId, in JOBID order. The query stands on the
// page's first row. The views read their rows a page at a time, so a view
// costs what it shows, not what the table has collected.
void OpenJobViewPage(TQuery& query, JobState state, std::int64_t afterJobId, int count);

// What the dashboard's job views narrow a state to: the document symbol
// contains dokument (ignoring case; empty: any), the contractor is kon.
struct JobSearch {
    std::string dokument;
    std::optional<std::int64_t> kon;
};
// One page of a job view, newest first: every column of at most count jobs
// in one state with a JOBID below beforeJobId (none: from the newest) that
// match search. The query stands on the page's first row; the database
// walks the state's descending index and stops after count matches.
void OpenJobViewPageNewestFirst(TQuery& query, JobState state,
                                std::optional<std::int64_t> beforeJobId, const JobSearch& search,
                                int count);
// Every column of one job; the query stands on its row, or at its end when
// there is none.
void OpenJobRow(TQuery& query, std::int64_t jobId);

}  // namespace zz
