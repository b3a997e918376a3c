/*
 * Writes a delivery attempt to the database in two steps around the send. BeginAttempt makes one
 * transaction that marks left-over attempts as interrupted, makes the kept copy and inserts the
 * new record. FinishAttempt records the outcome and reports failure as false instead of throwing.
 * ReadJobAttempts uses a connection of its own.
 */
#include "engine/records/AttemptLog.h"

#include "base/Error.h"
#include "base/EventLog.h"
#include "base/LogContext.h"
#include "config/CfgValues.h"
#include "db/DbAdapter.h"

namespace zz {

namespace {

void Connect(TDbAdapter& adapter) {
    // Connects only when the adapter is not already connected.
    if (!adapter.IsConnected() && !adapter.Connect()) {
        throw Error("Brak połączenia z bazą danych");
    }
}

}  // namespace

BegunAttempt BeginAttempt(TDbAdapter& adapter, const AttemptStart& start, const CopyMaker& keep) {
    BegunAttempt begun;
    try {
        Connect(adapter);
        TQuery& q = adapter.Query;
        // A resend skips the search for attempts begun earlier.
        if (start.kind != AttemptKind::Resend) {
            for (const AttemptRecord& left :
                 SelectBegunDeliveries(q, start.jobId, start.dokument)) {
                LogError("TExportJob", "Próba wysyłki nr " + std::to_string(left.attempt) +
                                           " zadania " + JobIdText(start.jobId) + " z " +
                                           left.started +
                                           " została przerwana przed zapisem wyniku: odbiorca "
                                           "mógł otrzymać dokumenty, ta wysyłka może być "
                                           "duplikatem");
                // Marked in the same transaction as the new attempt, so a rollback undoes these
                // marks too.
                MarkInterrupted(q, left.attemptId);
            }
        }
        begun.attemptId = NextAttemptId(q);
        begun.number = NextAttemptNumber(q, start.jobId, start.dokument);
        // The copy is named after the new attempt's id, and is made before the insert so the
        // record can name it.
        begun.copy = keep(NewKeptCopyName(begun.attemptId));
        InsertAttempt(q, begun.attemptId, begun.number, start, begun.copy);
        adapter.Commit(TDbAdapter::OnFailure::LogAndThrow);
    } catch (const std::exception& e) {
        // Any failure undoes the whole transaction and rethrows with the job's number.
        adapter.Rollback();
        if (start.kind != AttemptKind::Resend) {
            // The kept copy is dropped except on a resend.
            DropKeptCopy(begun.copy.name);
        }
        throw Error("Błąd zapisu próby wysyłki zadania " + JobIdText(start.jobId) + ": " +
                    e.what());
    }
    return begun;
}

bool FinishAttempt(TDbAdapter& adapter, const AttemptEnd& end) {
    try {
        Connect(adapter);
        CompleteAttempt(adapter.Query, end);
        adapter.Commit(TDbAdapter::OnFailure::LogAndThrow);
        // true only after the commit succeeded.
        return true;
    } catch (const std::exception& e) {
        adapter.Rollback();
        LogError("TExportJob", "Błąd zapisu wyniku próby wysyłki nr=[" +
                                   std::to_string(end.attemptId) + "]: " + e.what());
        // The error is logged here; the caller only learns that the outcome was not written.
        return false;
    }
}

std::vector<AttemptRecord> ReadJobAttempts(int jobId) {
    // A separate adapter with its own connection, with Silent set.
    TDbAdapter adapter{ConfiguredDatabase()};
    adapter.Silent = true;
    if (!adapter.Connect()) {
        throw Error("Brak połączenia z bazą danych");
    }
    std::vector<AttemptRecord> records = SelectJobAttempts(adapter.Query, jobId);
    // Commits the read before disconnecting.
    adapter.Commit();
    adapter.Disconnect();
    return records;
}

}  // namespace zz
