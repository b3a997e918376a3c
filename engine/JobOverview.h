#pragma once
// The job table as the operators see it: jobs per state and the age of the
// oldest waiting job (one statement, for every scrape of /metrics and
// /healthz), and what `zavuzada-server --status` adds for a person: the
// oldest waiting job, the last delivery, the last failed jobs, one job's row.
// Each Select runs on the caller's query and throws the database's error.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zz {

class TQuery;

struct JobOverview {
    // Every state's text ("ejsIdle" ...) with its count, zero included.
    std::map<std::string, std::int64_t> jobsPerState;
    // Seconds since the oldest ejsIdle or ejsDone job was queued (the
    // database's clock); none while no job waits.
    std::optional<double> oldestWaitingSeconds;
};

JobOverview SelectJobOverview(TQuery& query);

// One job's row as a person reads it.
struct JobSummary {
    std::int64_t jobId = 0;
    std::string dokument;
    std::int64_t kon = 0;
    std::string status;
    std::string queued;  // DATA
    std::string generated;
    std::string sent;
    int attempts = 0;
    std::string nextTry;
    std::string errMsg;
    double ageSeconds = 0;  // since it was queued
};

// The ejsIdle or ejsDone job queued first.
std::optional<JobSummary> SelectOldestWaitingJob(TQuery& query);
// The job sent last.
std::optional<JobSummary> SelectLastDelivery(TQuery& query);
// The ejsError jobs of the highest numbers, highest first.
std::vector<JobSummary> SelectLastFailedJobs(TQuery& query, int count);
std::optional<JobSummary> SelectJobSummary(TQuery& query, std::int64_t jobId);

// How long, for a person: "42 s", "7 min", "3 h 5 min".
std::string DurationText(double seconds);

}  // namespace zz
