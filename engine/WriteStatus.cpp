#include "engine/WriteStatus.h"

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/EventLog.h"
#include "db/DbAdapter.h"

namespace zz {

void WriteJobStatus(TDbAdapter& adapter, int jobId, JobState state, const std::string& errMsg) {
    const std::string id = "JobID=[" + std::to_string(jobId) + "]";
    AddLog("Przystepuje do uaktualnienia statusu dla " + id, 'L');
    try {
        if (!adapter.Connect()) {
            throw Error("Bbłąd łączenia do bazy danych");
        }
        TQuery& q = adapter.Query;
        q.SetSql("update vex_job\r\nset status=:status, errmsg=:errmsg\r\nwhere jobid=:jobid");
        q.ParamText("status", JobStateText(state));
        q.ParamText("errmsg", Cp1250Left(errMsg, 8192));
        q.ParamInt("jobid", jobId);
        q.Execute();
        adapter.Commit();
        adapter.Disconnect();
        LogOk("Poprawnie przepisano status dla " + id);
    } catch (const std::exception& e) {
        adapter.Rollback();
        adapter.Disconnect();
        LogError("TExportJob", "Błąd uaktualniania statusu dla " + id + " " + e.what());
    }
    if (IMainWindowLink* link = EventLog::Instance().Link()) {
        link->JobsChanged();
    }
}

}  // namespace zz
