/*
 * Carries one export job through its states: Load reads the job row, its module and its document
 * into a GenerationRecord and picks a working folder, Process performs one step (generation in
 * ejsIdle, delivery in ejsDone), and WriteStatus writes the resulting state, error and attempt
 * outcome back. Every delivery goes through Deliver, which begins an attempt record before sending
 * and holds the outcome in attemptEnd_ until a write-back takes it. A passing delivery failure
 * keeps the job in ejsDone with its documents moved to a retry folder and a delay set, until the
 * VEX_RETRY limit is passed. LostDatabase_ marks failures caused by the database going away; those
 * leave the job's state and attempt count as they were.
 */
#include "engine/ExportJob.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/AppTitle.h"
#include "base/Encoding.h"
#include "base/Error.h"
#include "base/EventLog.h"
#include "base/JobFiles.h"
#include "base/LogContext.h"
#include "base/WorkDirs.h"
#include "config/CfgValues.h"
#include "db/DbLinkError.h"
#include "delivery/DeliveryError.h"
#include "delivery/PackFolder.h"
#include "delivery/TExportSenderFtp.h"
#include "delivery/TExportSenderMail.h"
#include "engine/GenerationRecord.h"
#include "engine/JobModule.h"
#include "engine/JobTable.h"
#include "engine/RetryFolder.h"
#include "engine/RetryPolicy.h"
#include "engine/WriteStatus.h"
#include "engine/records/DeliveryArchive.h"
#include "generators/Generators.h"

namespace zz {

namespace {}  // namespace

// CRLF line ends throughout: a blank line, 87 dashes, then the title line; the text is UTF-8 and
// converted by its caller.
std::string FooterText() {
    return "\r\n" + std::string(87, '-') + "\r\n*** " + AppTitle() +
           " - serwer eksportu dokumentów ZavuzaDa ***\r\n";
}

TExportJob::TExportJob(int jobId) : JobId_(jobId), record_(std::make_unique<GenerationRecord>()) {}

TExportJob::~TExportJob() = default;

const std::string& TExportJob::Dir() const {
    return record_->Dir();
}

bool TExportJob::Load() {
    return Load(false);
}

LogContext TExportJob::Context() const {
    // Dokument_ has no value until the row is read, so log rows written early in Load carry an
    // empty symbol.
    return LogContext{JobId_, Dokument_.value_or(""), ModId_};
}

bool TExportJob::ViaGlobalAccount() const {
    const auto kind = static_cast<SendKind>(record_->GetSendKind());
    // Only the two mail kinds can use the global account, and only when the module has no SMTP
    // server of its own.
    return (kind == skEMail || kind == skEMailZip) && !record_->Info().JobInfo.SmtpDedicated;
}

bool TExportJob::Load(bool anyState) {
    LogContextScope context(Context());
    AddLog("Pobieranie danych dla zadania " + JobIdText(JobId_), 'L');
    bool ok = false;
    // Reset so a flag from an earlier load of this object does not survive a successful one.
    LostDatabase_ = false;
    try {
        if (!adapter_.Connect()) {
            throw Error("Błąd ładowania danych dokumentu dla zadania " + JobIdText(JobId_));
        }
        record_->Clear();

        TQuery& q = adapter_.Query;
        const JobHead head = SelectJobHead(q, JobId_);
        const std::string& symbol = head.dokument;
        Dokument_ = symbol;
        Kon_ = head.kon;
        // Updated so every row logged from here on carries the document symbol.
        context.Update(Context());
        const std::optional<JobState> state = JobStateFromText(head.status);
        // An unknown status fails the load unless anyState is set and the row names a document;
        // such a job is then taken as ejsIdle by the value_or below.
        if (!state && !(anyState && !symbol.empty())) {
            JobState_ = ejsError;
            throw Error("Nieobsługiwany status, " + JobIdText(JobId_));
        }
        JobState_ = state.value_or(ejsIdle);
        Attempts_ = head.attempts;

        const JobModule module = SelectJobModule(q, head.kon, symbol, JobId_);
        ModId_ = module.modId;
        PlugName_ = module.plugName;
        context.Update(Context());
        PrepareGenerator(PlugName_);  // the child gets ready while the document loads
        record_->SetSendKind(module.sendKind);
        Tls_ = module.tls;
        // One unit of work reads all the job needs, the footer setting too.
        NoFooter_ = GetCfgValue(adapter_, "VEX_NOFTR") == "T";

        // The && skips the document load when the job information fails, yet TakeDokument and the
        // folder choice still run before the failure is thrown.
        const bool loaded = record_->LoadJobInfo(adapter_, JobId_) &&
                            record_->LoadDokument(adapter_, symbol, JobId_);
        record_->TakeDokument();
        // Only a job already delivering (ejsDone) that failed before (Attempts_ > 0) and still has
        // kept documents reuses them; any other job gets a fresh generation folder.
        if (JobState_ == ejsDone && Attempts_ > 0 && HasKeptDocuments(JobId_)) {
            // Another attempt delivers the documents of the first one as they were.
            record_->SetDir(RetryDir(JobId_));
            KeptDocuments_ = true;
        } else {
            record_->SetDir(CreateGenDir());
        }
        record_->SetJobId(JobId_);
        if (!loaded) {
            throw Error("Błąd ładowania danych dokumentu=[" + symbol + "] dla zadania " +
                        JobIdText(JobId_));
        }
        LogOk("Poprawnie załadowane dane dla dokumentu=[" + symbol + "] " + JobIdText(JobId_));
        ok = true;
    } catch (const std::exception& e) {
        JobState_ = ejsError;
        ErrMsg_ = e.what();
        LogError("TExportJob", ErrMsg_);
        // The loaders report their own failures; whether the database went
        // away is asked of the database.
        LostDatabase_ = dynamic_cast<const DbLinkError*>(&e) != nullptr || !DatabaseAnswers();
    }
    // Disconnected on every path, and only after the probe above has had its chance to use the
    // connection.
    adapter_.Disconnect();
    return ok;
}

bool TExportJob::DatabaseAnswers() {
    // No connection counts as no answer; only a DbLinkError from the probe means the link is gone.
    if (!adapter_.IsConnected()) {
        return false;
    }
    try {
        adapter_.Query.SetSql("select 1 from rdb$database");
        adapter_.Query.Open();
        adapter_.Query.Close();
        return true;
    } catch (const DbLinkError&) {
        return false;
    } catch (const std::exception&) {
        return true;  // it answered, with an error
    }
}

void TExportJob::Process() {
    const LogContextScope context(Context());
    AddLog("Wykonuję zdanie nr=[" + std::to_string(JobId_) + "]", 'L');
    Step();
    if (JobState_ == ejsSent || JobState_ == ejsError) {
        // A job waiting for a retry stays ejsDone, so its kept documents survive until the job
        // ends as sent or failed.
        DropKeptDocuments(JobId_);  // the job has ended: no attempt will need them
    }
}

void TExportJob::Step() {
    if (JobState_ == ejsError) {
        LogError("TExportJob", JobIdText(JobId_) + " posiada status ejsError");
        return;
    }
    const std::string done = "Akcja ProcessGenerateDoc dla zadania nr=[" + std::to_string(JobId_) +
                             "] wykonana pomyślnie";
    // Taken before the switch changes JobState_: only a step that began in ejsDone counts a
    // failure as a delivery attempt, so a failed generation from ejsIdle never raises Attempts_.
    const bool delivering = JobState_ == ejsDone;
    LostDatabase_ = false;
    // Cleared so WaitsForRetry describes only the outcome of this step.
    RetryDelayMs_.reset();
    ErrMsg_.clear();  // set when an earlier attempt of this object failed
    try {
        switch (JobState_) {
            case ejsIdle:
                ShowStatus("Wykonuję zadanie nr " + std::to_string(JobId_));
                GenerateDocuments();
                AppendFooter();
                // Generation ends in ejsDone; the delivery is the work of the next Process call.
                JobState_ = ejsDone;
                LogOk(done);
                break;
            case ejsDone:
                ShowStatus("Wysyłam dokumenty zadania nr " + std::to_string(JobId_));
                if (!HasDocuments()) {
                    // Left in ejsDone by an earlier run, or the folder was removed
                    // since: the documents are made again before delivery.
                    GenerateDocuments();
                    AppendFooter();
                }
                SendDocuments();
                JobState_ = ejsSent;
                LogOk(done);
                break;
            default:
                throw Error("Process nie może zostać wykonana ze względu na JobState");
        }
    } catch (const std::exception& e) {
        LogError("TExportJob", "Błąd wykonywania " + JobIdText(JobId_) + ": " + e.what());
        // Within a step only Deliver sets this, when the attempt record could not be begun; the
        // job keeps its state and its attempt count.
        if (LostDatabase_) {
            return;  // neither a failure of the job nor an attempt
        }
        JobState_ = ejsError;
        ErrMsg_ = e.what();
        if (delivering) {
            // Counted before ScheduleRetry, so the limit is checked against a count that includes
            // this failure.
            ++Attempts_;
            if (ScheduleRetry(e)) {
                // A scheduled retry puts the job back to ejsDone while ErrMsg_ keeps the failure's
                // text for the write-back.
                JobState_ = ejsDone;
            }
        }
    }
}

bool TExportJob::ScheduleRetry(const std::exception& failure) {
    const auto* delivery = dynamic_cast<const DeliveryError*>(&failure);
    // Only a DeliveryError marked transient is retried; any other failure ends the job in
    // ejsError.
    if (delivery == nullptr || !delivery->Transient()) {
        return false;
    }
    try {
        const int limit = RetryLimit(GetCfgValue("VEX_RETRY"));
        // With a limit of 3, failures 1 to 3 are rescheduled and the fourth ends the job; after
        // the first failure the log reads "2 z 4", so limit + 1 tries in all.
        if (Attempts_ > limit) {
            return false;
        }
        // The first retry moves the documents aside to the retry folder; later retries find them
        // there already.
        if (!KeptDocuments_) {
            KeepDocuments(Dir(), JobId_);
            record_->SetDir(RetryDir(JobId_));
            KeptDocuments_ = true;
        }
        // The logged delay is rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2
        // s.
        RetryDelayMs_ = RetryDelayMs(Attempts_);
        AddLog("Ponowna próba wysyłki zadania nr=[" + std::to_string(JobId_) + "] (" +
                   std::to_string(Attempts_ + 1) + " z " + std::to_string(limit + 1) + ") za " +
                   std::to_string((*RetryDelayMs_ + 999) / 1000) + " s",
               'L');
        return true;
    } catch (const std::exception& e) {
        // Without its documents kept the job would be generated anew: it ends here.
        LogError("TExportJob", e.what());
        return false;
    }
}

void TExportJob::ShowStatus(const std::string& text) const {
    if (OwnStatusText_) {
        SetStatusText(text);
    }
}

void TExportJob::RemoveWorkingFiles() {
    const LogContextScope context(Context());
    try {
        const std::string tmp = GetTmpDir();
        // Only a path strictly longer than the temporary folder and starting with it is deleted,
        // so a folder outside it, such as one GenerateInto was given elsewhere, is left in place.
        if (Dir().size() > tmp.size() && Dir().compare(0, tmp.size(), tmp) == 0 &&
            IsFolder(Dir())) {
            DeleteTree(Dir());
        }
        if (!record_->ExchangeDbf().empty()) {
            // One that stays goes with the temporary folder at the end of the cycle.
            std::error_code ignored;
            std::filesystem::remove(record_->ExchangeDbf(), ignored);
        }
    } catch (const std::exception& e) {
        LogError("TExportJob", e.what());
    }
}

bool TExportJob::HasDocuments() const {
    return IsFolder(Dir()) && !ListFiles(Dir(), "*").empty();
}

void TExportJob::GenerateInto(const std::string& dir) {
    // Load(true) accepts a row in any state as long as it names a document.
    if (!Load(true)) {
        throw Error(ErrMsg_);
    }
    // The load made a working folder that is not used here; kept documents of
    // a job waiting for another delivery attempt stay where they are.
    const std::string scratch = KeptDocuments_ ? std::string() : Dir();
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    // Made absolute and normalised, with a trailing slash added because the folder is joined to
    // file names by plain concatenation, as in AppendFooter and SendByMail.
    std::string target = std::filesystem::absolute(dir, ignored).lexically_normal().string();
    if (target.empty() || target.back() != '/') {
        target += '/';
    }
    record_->SetDir(target);
    if (!scratch.empty()) {
        // Deleted only after SetDir, so Dir() no longer points at the folder being removed.
        DeleteTree(scratch);
    }
    GenerateDocuments();
    AppendFooter();
}

void TExportJob::GenerateDocuments() {
    // Fresh documents are not the kept ones, so SendDocuments must pack them again for a zip kind.
    KeptDocuments_ = false;
    if (!IsFolder(Dir())) {
        record_->SetDir(CreateGenDir());  // the temporary folder was emptied meanwhile
    }
    if (IsNativePluginName(PlugName_)) {
        RunDllPlugin(record_->Info(), PlugName_);
    } else if (IsScriptPluginName(PlugName_)) {
        RunScriptPlugin(record_->Info(), PlugName_);
    } else {
        throw Error("Moduł nie jest typu dll lub php");
    }
    // A link or device the generator left fails the job here, before the
    // footer or a sender touches anything of the folder.
    if (ListJobFiles(Dir()).empty()) {
        throw Error("W folderze " + Dir() + " nie ma żadnego dokumentu do wysyłki");
    }
}

void TExportJob::AppendFooter() {
    if (!NoFooter_) {
        zz::AppendFooter(Dir());
    }
}

void AppendFooter(const std::string& dir) {
    const std::string footer = ToCp1250(FooterText());
    for (const std::string& name : ListJobFiles(dir)) {
        // Only names ending exactly in ".txt" get the footer: "a.TXT" or a name without a dot is
        // skipped.
        const auto dot = name.rfind('.');
        if (dot == std::string::npos || name.substr(dot) != ".txt") {
            continue;
        }
        // Only the file itself: a link's target outside the folder stays as it is.
        JobFile file = OpenJobFile(dir + name, true);
        std::size_t done = 0;
        // Repeats for partial writes; an interrupted call (n < 0 with EINTR) adds nothing and the
        // write is tried again.
        while (done < footer.size()) {
            const ssize_t n = ::write(file.Get(), footer.data() + done, footer.size() - done);
            if (n < 0 && errno != EINTR) {
                throw Error(SystemErrorText());
            }
            done += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        // Released from JobFile and closed here so that a failing close is reported as an error
        // too.
        if (::close(file.Release()) != 0) {
            throw Error(SystemErrorText());
        }
    }
}

void TExportJob::SendDocuments() {
    const auto kind = static_cast<SendKind>(record_->GetSendKind());
    // Kept documents were packed before they were kept, so only fresh ones are packed here.
    if ((kind == skEMailZip || kind == skFtpZip) && !KeptDocuments_) {
        PackFolder(Dir());
    }
    // Every kind that is not a mail kind goes by FTP.
    if (kind == skEMail || kind == skEMailZip) {
        SendByMail();
    } else {
        SendByFtp();
    }
}

void TExportJob::SendByMail() {
    TExportSenderMail sender;
    sender.PrepareMessage(record_->Info(), Tls_);
    for (const std::string& name : ListJobFiles(Dir())) {
        sender.AddAttachment(Dir() + name);
    }
    // Written once: the copy kept is the text that goes over SMTP.
    const std::string text = sender.WriteMessage();
    Deliver(
        AttemptKind::Mail, sender.Destination(), sender.MessageId(),
        [&text](const std::string& name) { return KeepMessage(name, text); },
        [&] { return sender.SendText(text); });
}

void TExportJob::SendByFtp() {
    const std::vector<std::string> files = ListJobFiles(Dir());
    TExportSenderFtp sender(record_->Info(), Tls_);
    // files outlives the sender because both are locals of this call.
    sender.SetFiles(&files);
    Deliver(
        AttemptKind::Ftp, sender.Destination(), "",
        [&](const std::string& name) { return KeepFiles(name, Dir(), files); },
        [&] { return sender.UploadFiles(); });
}

void TExportJob::Deliver(AttemptKind kind, const std::string& destination,
                         const std::string& messageId, const CopyMaker& keep,
                         const std::function<DeliveryReceipt()>& send) {
    BegunAttempt begun;
    try {
        // The record, with the copy made by keep, is begun before anything is sent.
        begun = BeginAttempt(adapter_,
                             {JobId_, Dokument_.value_or(""), kind, destination, messageId}, keep);
    } catch (const std::exception& e) {
        // Without the database nothing of the job can be recorded: it keeps
        // its state for a delivery once the database answers again.
        LostDatabase_ = !DatabaseAnswers();
        adapter_.Disconnect();
        // Thrown as transient so ScheduleRetry may reschedule it; when LostDatabase_ is set, Step
        // returns before counting an attempt.
        throw DeliveryError(e.what(), true);  // nothing was sent
    }
    // The connection is dropped before the send, so it is not held open while the send runs.
    adapter_.Disconnect();
    // Created before the send so a failed send is recorded too; the rethrow leaves the failure to
    // Step.
    AttemptEnd& end = attemptEnd_.emplace();
    end.attemptId = begun.attemptId;
    try {
        const DeliveryReceipt receipt = send();
        end.sent = true;
        end.reply = receipt.reply;
        end.remoteSize = receipt.remoteSize;
    } catch (const std::exception& e) {
        end.errMsg = e.what();
        throw;
    }
}

bool TExportJob::WriteStatus() {
    const LogContextScope context(Context());
    // The retry delay goes to the row only while the job waits for a retry; attemptEnd_ is kept
    // after a failed write so the next write-back still carries it.
    WriteBackPending_ = !WriteJobStatus(adapter_, JobId_, Dokument_, JobState_, ErrMsg_,
                                        {Attempts_, WaitsForRetry() ? RetryDelayMs_ : std::nullopt},
                                        attemptEnd_ ? &*attemptEnd_ : nullptr);
    if (!WriteBackPending_) {
        attemptEnd_.reset();
    }
    return !WriteBackPending_;
}

}  // namespace zz
