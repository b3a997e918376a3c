/*
 * Builds and runs the statements on VEX_JOB, each on the caller's TQuery. The state texts go into
 * the statement text as double-quoted literals. Caller values are bound as named parameters after
 * SetSql. The Select functions open the query, read every row and close it before returning. The
 * Open functions leave the query open on its first row, so the caller reads the rows and closes
 * it.
 */
#include "engine/JobTable.h"

#include "base/Encoding.h"
#include "db/Query.h"

namespace zz {

namespace {

// The text comes from the fixed table in JobStateText, never from input, so it can be pasted into
// statement text.
std::string Quoted(JobState state) {
    return "\"" + JobStateText(state) + "\"";
}

// Gives the jobid of each row in row order and closes the query before returning; no rows gives an
// empty vector.
std::vector<int> JobNumbers(TQuery& query, const std::string& sql) {
    query.SetSql(sql);
    query.Open();
    std::vector<int> jobs;
    for (; !query.Eof(); query.Next()) {
        jobs.push_back(static_cast<int>(query.AsInteger("jobid")));
    }
    query.Close();
    return jobs;
}

}  // namespace

// The left join gives a job with no matching module one row with a null modid. A job matching two
// modules gives two rows. For example, job 7 matching two modules gives rows 7, 7: the first row
// builds the job with its module, and the second clears it.
std::vector<WaitingJob> SelectWaitingJobs(TQuery& query) {
    // The module as the job's load matches it; a job with several gets a row each.
    query.SetSql(
        "select job.jobid, mod.modid, mod.sendform, mod.smtp_dedicated, mod.smtp_host, "
        "mod.smtp_port, mod.smtp_user, mod.ftp_host, mod.ftp_port\r\nfrom vex_job job\r\n"
        "left join vex_mod mod on mod.kon=job.kon and mod.dokmask containing "
        "substring(job.dokument from 1 for 2)\r\nwhere job.status=" +
        Quoted(ejsIdle) + " or (job.status=" + Quoted(ejsDone) +
        " and (job.next_try is null or job.next_try <= current_timestamp))\r\n"
        "order by job.jobid");
    query.Open();
    std::vector<WaitingJob> jobs;
    for (; !query.Eof(); query.Next()) {
        const int jobId = static_cast<int>(query.AsInteger("jobid"));
        // Rows of one job are adjacent only because the statement orders by jobid; a third row for
        // the same job is skipped the same way.
        if (!jobs.empty() && jobs.back().jobId == jobId) {
            jobs.back().module.reset();  // several modules: the load fails
            continue;
        }
        WaitingJob job{jobId, std::nullopt};
        // A null modid means the left join found no module, so the job keeps no module.
        if (!query.IsNull("modid")) {
            job.module = DestinationColumns{query.AsString("sendform"),
                                            query.AsString("smtp_dedicated"),
                                            query.AsString("smtp_host"),
                                            static_cast<int>(query.AsInteger("smtp_port")),
                                            query.AsString("smtp_user"),
                                            query.AsString("ftp_host"),
                                            static_cast<int>(query.AsInteger("ftp_port"))};
        }
        jobs.push_back(std::move(job));
    }
    query.Close();
    return jobs;
}

// Unlike SelectWaitingJobs there is no next_try test, so jobs whose next attempt is still to come
// are listed too.
std::vector<int> SelectRetryingJobs(TQuery& query) {
    return JobNumbers(query, "select jobid\r\nfrom vex_job\r\nwhere status=" + Quoted(ejsDone) +
                                 " and attempts > 0");
}

JobHead SelectJobHead(TQuery& query, int jobId) {
    query.SetSql("select kon, dokument, status, attempts from vex_job where jobid=:jobid");
    query.ParamInt("jobid", jobId);
    query.Open();
    JobHead head{query.AsInteger("kon"), query.AsString("dokument"), query.AsString("status"),
                 static_cast<int>(query.AsInteger("attempts"))};
    query.Close();
    return head;
}

std::uint64_t UpdateJobStatus(TQuery& query, int jobId, const std::string& dokument, JobState state,
                              const std::string& errMsg, const JobAttempts& attempts) {
    // The statement text and the bindings must agree: the :delay placeholder exists only when
    // nextTryInMs is set, and the same test guards its binding below.
    const std::string nextTry =
        attempts.nextTryInMs ? "dateadd(:delay millisecond to current_timestamp)" : "null";
    query.SetSql(
        "update vex_job\r\nset status=:status, errmsg=:errmsg, attempts=:attempts, next_try=" +
        nextTry + "\r\nwhere jobid=:jobid and dokument=:dokument");
    query.ParamText("status", JobStateText(state));
    query.ParamText("errmsg", Cp1250Left(errMsg, 8192));
    query.ParamInt("attempts", attempts.failed);
    if (attempts.nextTryInMs) {
        query.ParamInt("delay", *attempts.nextTryInMs);
    }
    query.ParamInt("jobid", jobId);
    query.ParamText("dokument", dokument);
    query.Execute();
    // This is 0 when the jobid no longer exists or now belongs to another document.
    return query.RowsAffected();
}

// The STATUS test in the where clause is the guard. A job that has left from in the meantime
// matches no row and is left unchanged.
std::uint64_t RequeueJob(TQuery& query, std::int64_t jobId, JobState from) {
    query.SetSql("update VEX_JOB set STATUS=" + Quoted(ejsIdle) +
                 ", ATTEMPTS=0, NEXT_TRY=null where JOBID=:jobid and STATUS=" + Quoted(from));
    query.ParamInt("jobid", jobId);
    query.Execute();
    return query.RowsAffected();
}

std::uint64_t DeleteJob(TQuery& query, std::int64_t jobId, JobState from) {
    query.SetSql("delete from VEX_JOB where JOBID=:jobid and STATUS=" + Quoted(from));
    query.ParamInt("jobid", jobId);
    query.Execute();
    return query.RowsAffected();
}

// count is pasted as digits and afterJobId is bound. For example, count 50 with afterJobId 120
// gives up to 50 jobs from JOBID 121 upward. The next page passes the last JOBID read.
void OpenJobViewPage(TQuery& query, JobState state, std::int64_t afterJobId, int count) {
    // The order of the index on (STATUS, JOBID): the database walks it from
    // afterJobId within the state and stops after count rows.
    query.SetSql("select first " + std::to_string(count) + " * from VEX_JOB where STATUS=" +
                 Quoted(state) + " and JOBID>:afterjobid order by STATUS, JOBID");
    query.ParamInt("afterjobid", afterJobId);
    query.Open();
}

// Each condition is added and bound under the same test in the same order, so every placeholder
// has a value. For example, with no beforeJobId, dokument "FV" and kon 12, the statement ends with
// "DOKUMENT containing :dokument and KON=:kon order by STATUS desc, JOBID desc".
void OpenJobViewPageNewestFirst(TQuery& query, JobState state,
                                std::optional<std::int64_t> beforeJobId, const JobSearch& search,
                                int count) {
    // Typed text reaches the statement only as parameters.
    std::string sql =
        "select first " + std::to_string(count) + " * from VEX_JOB where STATUS=" + Quoted(state);
    if (beforeJobId) {
        sql += " and JOBID<:beforejobid";
    }
    if (!search.dokument.empty()) {
        sql += " and DOKUMENT containing :dokument";
    }
    if (search.kon) {
        sql += " and KON=:kon";
    }
    query.SetSql(sql + " order by STATUS desc, JOBID desc");
    if (beforeJobId) {
        query.ParamInt("beforejobid", *beforeJobId);
    }
    if (!search.dokument.empty()) {
        query.ParamText("dokument", search.dokument);
    }
    if (search.kon) {
        query.ParamInt("kon", *search.kon);
    }
    query.Open();
}

// No row is checked for here; the caller tests Eof.
void OpenJobRow(TQuery& query, std::int64_t jobId) {
    query.SetSql("select * from VEX_JOB where JOBID=:jobid");
    query.ParamInt("jobid", jobId);
    query.Open();
}

}  // namespace zz
