#include "engine/JobTable.h"

#include "base/Encoding.h"
#include "db/Query.h"

namespace zz {

namespace {

std::string Quoted(JobState state) {
    return "\"" + JobStateText(state) + "\"";
}

}  // namespace

std::vector<int> SelectWaitingJobs(TQuery& query) {
    query.SetSql("select jobid\r\nfrom vex_job\r\nwhere status=" + Quoted(ejsIdle) +
                 " or status=" + Quoted(ejsDone));
    query.Open();
    std::vector<int> jobs;
    for (; !query.Eof(); query.Next()) {
        jobs.push_back(static_cast<int>(query.AsInteger("jobid")));
    }
    query.Close();
    return jobs;
}

JobHead SelectJobHead(TQuery& query, int jobId) {
    query.SetSql("select kon, dokument, status from vex_job where jobid=:jobid");
    query.ParamInt("jobid", jobId);
    query.Open();
    JobHead head{query.AsInteger("kon"), query.AsString("dokument"), query.AsString("status")};
    query.Close();
    return head;
}

std::uint64_t UpdateJobStatus(TQuery& query, int jobId, const std::string& dokument, JobState state,
                              const std::string& errMsg) {
    query.SetSql(
        "update vex_job\r\nset status=:status, errmsg=:errmsg\r\n"
        "where jobid=:jobid and dokument=:dokument");
    query.ParamText("status", JobStateText(state));
    query.ParamText("errmsg", Cp1250Left(errMsg, 8192));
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
    query.SetSql("update VEX_JOB set STATUS=" + Quoted(ejsIdle) + " where JOBID=:jobid");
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
