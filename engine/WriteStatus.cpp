#include "engine/WriteStatus.h"

#include "base/Error.h"
#include "base/EventLog.h"
#include "base/LogContext.h"
#include "db/DbAdapter.h"
#include "engine/JobTable.h"

namespace zz {

bool WriteJobStatus(TDbAdapter& adapter, int jobId, const std::optional<std::string>& dokument,
                    JobState state, const std::string& errMsg, const JobAttempts& attempts,
                    const AttemptEnd* attempt) {
    const std::string id = JobIdText(jobId);
    AddLog("Przystepuje do uaktualnienia statusu dla " + id, 'L');
    bool written = false;
    try {
        if (!adapter.Connect()) {
            throw Error("Bbłąd łączenia do bazy danych");
        }
        // A job whose load failed before it read its row takes the row's own.
        const std::string symbol =
            dokument ? *dokument : SelectJobHead(adapter.Query, jobId).dokument;
        const std::uint64_t changed =
            UpdateJobStatus(adapter.Query, jobId, symbol, state, errMsg, attempts);
        if (attempt) {
            CompleteAttempt(adapter.Query, *attempt);
        }
        // A commit that fails is a write-back that failed, not a success.
        adapter.Commit(TDbAdapter::OnFailure::LogAndThrow);
        written = true;
        adapter.Disconnect();
        if (changed == 0) {
            // Deleted by the operator, or the number now belongs to another document.
            LogError("TExportJob", "Nie zapisano statusu dla " + id + ": brak zadania dokumentu=[" +
                                       symbol + "] w bazie danych");
        } else {
            LogOk("Poprawnie przepisano status dla " + id);
        }
    } catch (const std::exception& e) {
        adapter.Rollback();
        adapter.Disconnect();
        LogError("TExportJob", "Błąd uaktualniania statusu dla " + id + " " + e.what());
    }
    if (IMainWindowLink* link = EventLog::Instance().Link()) {
        link->JobsChanged();
    }
    return written;
}

}  // namespace zz
