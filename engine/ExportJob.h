#pragma once
// One export job in the worker's hands: one VEX_JOB row turned into an object
// that knows its module, job information, document and working folder. Each
// Process call performs exactly one step. A delivery that fails for a passing
// reason keeps the job in ejsDone, with its documents kept aside, for another
// attempt later (as many as VEX_RETRY allows). Every delivery attempt has its
// record, begun before the send with the copy of the bytes it sends, and
// completed by the write-back that follows.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/LogContext.h"
#include "config/CfgValues.h"
#include "db/DbAdapter.h"
#include "delivery/DeliveryReceipt.h"
#include "delivery/ModuleTls.h"
#include "engine/JobModule.h"
#include "engine/JobState.h"
#include "engine/records/AttemptLog.h"

namespace zz {

class GenerationRecord;

class TExportJob {
public:
    explicit TExportJob(int jobId);
    ~TExportJob();
    TExportJob(const TExportJob&) = delete;
    TExportJob& operator=(const TExportJob&) = delete;

    bool Load();  // never throws
    // A dry run: loads the job whatever the row's state, generates its
    // documents into dir (made when missing) and appends the footer; neither
    // delivers nor writes to the row. Throws the message that fails the job.
    void GenerateInto(const std::string& dir);
    void Process();  // one step
    // Never throws; false when the database did not take the state: the job
    // keeps it, and nothing may be done with the job before it is written.
    bool WriteStatus();
    // Its last write-back failed.
    bool WriteBackPending() const { return WriteBackPending_; }
    // The load, or the record of a delivery before it was sent, failed
    // because the database stopped answering, not because of the job: its
    // row is left as it is (a delivered job stays ejsDone for another go).
    bool LostDatabase() const { return LostDatabase_; }

    // In ejsDone after a failed delivery, waiting for its next attempt: the
    // worker lets it go, and a later poll takes the row up when it is due.
    bool WaitsForRetry() const { return JobState_ == ejsDone && RetryDelayMs_.has_value(); }
    int Attempts() const { return Attempts_; }

    int JobId() const { return JobId_; }
    // What the row and its module said, as far as the load got.
    std::int64_t Kon() const { return Kon_; }
    std::string Dokument() const { return Dokument_.value_or(""); }
    int ModId() const { return ModId_; }
    const std::string& PlugName() const { return PlugName_; }
    // A mail job without a server of its module's own.
    bool ViaGlobalAccount() const;
    JobState State() const { return JobState_; }
    const std::string& ErrMsg() const { return ErrMsg_; }
    const std::string& Dir() const;

    // The step's status text ("Wykonuję zadanie nr ...", "Wysyłam dokumenty
    // zadania nr ...") is left to the caller, who shows several jobs at once.
    void LeaveStatusText() { OwnStatusText_ = false; }
    // Removes the working folder, when it lies in the temporary folder, and
    // the exchange file: the job has left the worker's hands. Never throws;
    // logs a failure.
    void RemoveWorkingFiles();

private:
    // The job as the rows logged for it carry it (base/LogContext.h).
    LogContext Context() const;
    bool Load(bool anyState);
    bool HasDocuments() const;  // the working folder exists and holds a file
    void ShowStatus(const std::string& text) const;
    bool DatabaseAnswers();
    void Step();
    void GenerateDocuments();
    void AppendFooter();
    void SendDocuments();
    void SendByMail();
    void SendByFtp();
    // Begins the attempt's record (keep makes its copy), sends, and holds the
    // outcome for the write-back. A record that cannot be begun fails the
    // delivery before anything is sent, as a passing failure.
    void Deliver(AttemptKind kind, const std::string& destination, const std::string& messageId,
                 const CopyMaker& keep, const std::function<DeliveryReceipt()>& send);
    // After a failed delivery: true when another attempt is due later.
    bool ScheduleRetry(const std::exception& failure);

    int JobId_;
    JobState JobState_ = ejsIdle;
    std::string ErrMsg_;
    TDbAdapter adapter_{ConfiguredDatabase()};
    std::int64_t Kon_ = 0;
    int ModId_ = 0;
    std::string PlugName_;
    bool NoFooter_ = false;  // VEX_NOFTR, read with the job
    ModuleTls Tls_;          // the module's TLS levels for its own servers
    // The row's document symbol, matched by the write-back; none until the row was read.
    std::optional<std::string> Dokument_;
    int Attempts_ = 0;                          // failed delivery attempts, as read and since
    std::optional<std::int64_t> RetryDelayMs_;  // set when the next attempt is scheduled
    bool KeptDocuments_ = false;  // Dir is the kept folder of an earlier attempt: packed already
    bool LostDatabase_ = false;
    bool WriteBackPending_ = false;
    bool OwnStatusText_ = true;
    std::unique_ptr<GenerationRecord> record_;
    std::optional<AttemptEnd> attemptEnd_;  // written with the next write-back
};

// The text appended to generated ".txt" documents (UTF-8; written as Windows-1250).
std::string FooterText();
// Appends FooterText() to every ".txt" document of dir. Throws zz::Error.
void AppendFooter(const std::string& dir);

}  // namespace zz
