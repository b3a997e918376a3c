#include "engine/JobTable.h"

#include "base/Encoding.h"
#include "db/Query.h"

namespace zz {

namespace {

std::string Quoted(JobState state) {
    return "\"" + JobStateText(state) + "\"";
}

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

std::vector<int> SelectWaitingJobs(TQuery& query) {
    return JobNumbers(query, "select jobid\r\nfrom vex_job\r\nwhere status=" + Quoted(ejsIdle) +
                                 " or (status=" + Quoted(ejsDone) +
                                 " and (next_try is null or next_try <= current_timestamp))");
}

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
    return query.RowsAffected();
}

bool JobExists(TQuery& query, std::int64_t jobId) {
    query.SetSql("select count(*) as C from VEX_JOB where JOBID=:jobid");
    query.ParamInt("jobid", jobId);
    query.Open();
    const bool exists = query.AsInteger("C") > 0;
    query.Close();
    return exists;
}

void RequeueJob(TQuery& query, std::int64_t jobId) {
    query.SetSql("update VEX_JOB set STATUS=" + Quoted(ejsIdle) +
                 ", ATTEMPTS=0, NEXT_TRY=null where JOBID=:jobid");
    query.ParamInt("jobid", jobId);
    query.Execute();
}

void DeleteJob(TQuery& query, std::int64_t jobId) {
    query.SetSql("delete from VEX_JOB where JOBID=:jobid");
    query.ParamInt("jobid", jobId);
    query.Execute();
}

void OpenJobViewPage(TQuery& query, JobState state, std::int64_t afterJobId, int count) {
    // The order of the index on (STATUS, JOBID): the database walks it from
    // afterJobId within the state and stops after count rows.
    query.SetSql("select first " + std::to_string(count) + " * from VEX_JOB where STATUS=" +
                 Quoted(state) + " and JOBID>:afterjobid order by STATUS, JOBID");
    query.ParamInt("afterjobid", afterJobId);
    query.Open();
}

}  // namespace zz
