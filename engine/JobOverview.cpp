/*
 * Reads job-table summaries for the health endpoints and the status command. SelectJobOverview
 * gets counts per status and the oldest waiting age in one grouped statement. The other selects
 * build their SQL from one shared column list through Select, then read rows through Summaries, or
 * through First when one row is wanted. Each one opens and closes the caller's query.
 */
#include "engine/JobOverview.h"

#include "db/Query.h"
#include "engine/JobState.h"

namespace zz {

namespace {

// The states that every overview reports, so a state with no rows still shows a count of zero.
constexpr JobState kStates[] = {ejsIdle, ejsDone, ejsSent, ejsError};

// Every column of a summary; the age by the database's clock, in seconds
// (dialect 1 subtracts time stamps in days).
constexpr const char* kSummaryColumns =
    "select first %d jobid, dokument, kon, status, data, data_gen, data_sent, attempts, "
    "next_try, errmsg, (current_timestamp - data) * 86400 as age from vex_job";

std::string Select(int count, const std::string& rest) {
    std::string sql = kSummaryColumns;
    // Puts the row limit into the first clause: Select(1, rest) yields "select first 1 jobid, ..."
    // followed by rest.
    sql.replace(sql.find("%d"), 2, std::to_string(count));
    return sql + " " + rest;
}

std::vector<JobSummary> Summaries(TQuery& query) {
    std::vector<JobSummary> jobs;
    query.Open();
    for (; !query.Eof(); query.Next()) {
        jobs.push_back(JobSummary{
            query.AsInteger("jobid"), query.AsString("dokument"), query.AsInteger("kon"),
            query.AsString("status"), query.AsString("data"), query.AsString("data_gen"),
            query.AsString("data_sent"), static_cast<int>(query.AsInteger("attempts")),
            query.AsString("next_try"), query.AsString("errmsg"), query.AsDouble("age")});
    }
    query.Close();
    return jobs;
}

std::optional<JobSummary> First(TQuery& query) {
    std::vector<JobSummary> jobs = Summaries(query);
    if (jobs.empty()) {
        return std::nullopt;
    }
    return jobs.front();
}

std::string Waiting() {
    return "status in ('" + JobStateText(ejsIdle) + "', '" + JobStateText(ejsDone) + "')";
}

}  // namespace

JobOverview SelectJobOverview(TQuery& query) {
    JobOverview overview;
    for (JobState state : kStates) {
        // Seeded with zeros. Any status the table holds outside kStates is still added by the loop
        // below.
        overview.jobsPerState[JobStateText(state)] = 0;
    }
    query.SetSql(
        "select status, count(*) as cnt, (current_timestamp - min(data)) * 86400 as age "
        "from vex_job group by status");
    query.Open();
    for (; !query.Eof(); query.Next()) {
        const std::string status = query.AsString("status");
        overview.jobsPerState[status] = query.AsInteger("cnt");
        const std::optional<JobState> state = JobStateFromText(status);
        // Only ejsIdle and ejsDone count as waiting, and the larger age of the two groups wins:
        // 120 s for ejsIdle and 300 s for ejsDone gives 300. A group with a NULL age is skipped.
        if (state && (*state == ejsIdle || *state == ejsDone) && !query.IsNull("age")) {
            const double age = query.AsDouble("age");
            overview.oldestWaitingSeconds =
                std::max(overview.oldestWaitingSeconds.value_or(age), age);
        }
    }
    query.Close();
    return overview;
}

std::optional<JobSummary> SelectOldestWaitingJob(TQuery& query) {
    // Jobs with the same DATA are ordered by the lower job number first.
    query.SetSql(Select(1, "where " + Waiting() + " order by data, jobid"));
    return First(query);
}

std::optional<JobSummary> SelectLastDelivery(TQuery& query) {
    query.SetSql(Select(1, "where status='" + JobStateText(ejsSent) +
                               "' and data_sent is not null order by data_sent desc, jobid desc"));
    return First(query);
}

std::vector<JobSummary> SelectLastFailedJobs(TQuery& query, int count) {
    query.SetSql(
        Select(count, "where status='" + JobStateText(ejsError) + "' order by jobid desc"));
    return Summaries(query);
}

std::optional<JobSummary> SelectJobSummary(TQuery& query, std::int64_t jobId) {
    query.SetSql(Select(1, "where jobid=:jobid"));
    query.ParamInt("jobid", jobId);
    return First(query);
}

std::string DurationText(double seconds) {
    // Negative ages count as zero and fractions are cut off: 3700 s gives "1 h 1 min".
    const long total = static_cast<long>(seconds < 0 ? 0 : seconds);
    if (total < 60) {
        return std::to_string(total) + " s";
    }
    if (total < 3600) {
        return std::to_string(total / 60) + " min";
    }
    return std::to_string(total / 3600) + " h " + std::to_string(total % 3600 / 60) + " min";
}

}  // namespace zz
