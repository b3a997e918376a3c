/*
 * Resends a sent job's kept copy in two phases. Plan reads and checks everything over one database
 * connection and commits. ResendJob then prepares the mail or FTP sender and opens a resend
 * attempt on a second connection. It sends, stores the outcome, and reads the job's attempts back
 * to return the new record. Every check throws before anything is sent; a failed send is caught
 * and stored on the attempt instead.
 */
#include "engine/ResendJob.h"

#include <fstream>
#include <sstream>

#include "base/Error.h"
#include "base/EventLog.h"
#include "base/LogContext.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "delivery/TExportSenderFtp.h"
#include "delivery/TExportSenderMail.h"
#include "engine/GenerationRecord.h"
#include "engine/JobModule.h"
#include "engine/JobState.h"
#include "engine/JobTable.h"
#include "engine/records/AttemptLog.h"
#include "engine/records/DeliveryArchive.h"

namespace zz {

namespace {

// An unreadable or missing file leaves in failed and throws with the path.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        throw Error("Błąd odczytu pliku " + path);
    }
    return text.str();
}

// What a resend needs, read in one unit of work: the kept copy it sends
// and the module's destination now.
struct ResendPlan {
    AttemptRecord original;
    std::vector<std::string> files;
    JobModule module;
    GenerationRecord record;
};

// The checks run in order: row exists, state is ejsSent, a kept copy is on record, and it has not
// been pruned. CheckedKeptFiles then checks it against its SHA-256, and the module must still
// deliver the same way. Each refusal tells the operator that only a re-queue with generation is
// left.
void Plan(int jobId, ResendPlan& plan) {
    TDbAdapter adapter{ConfiguredDatabase()};
    if (!adapter.Connect()) {
        throw Error("Brak połączenia z bazą danych");
    }
    TQuery& q = adapter.Query;
    const JobHead head = SelectJobHead(q, jobId);
    if (head.status.empty()) {
        throw Error("Nie znaleziono zadania " + JobIdText(jobId));
    }
    if (head.status != JobStateText(ejsSent)) {
        throw Error("Zadanie " + JobIdText(jobId) + " ma status " + head.status +
                    ": ponownie wysyła się tylko dokumenty wysłane (ejsSent)");
    }
    // The last sent attempt is looked up by job and document, so an attempt of an earlier job with
    // the same number does not count.
    const std::optional<AttemptRecord> sent = SelectLastSent(q, jobId, head.dokument);
    if (!sent || sent->keptCopy.empty()) {
        throw Error("Zadanie " + JobIdText(jobId) +
                    " nie ma zachowanej kopii wysłanych danych: można je tylko zakolejkować "
                    "ponownie (z generowaniem)");
    }
    // The message quotes archivedays from the configuration, so the operator sees how long copies
    // are kept.
    if (IsKeptCopyName(sent->keptCopy) && !IsKept(sent->keptCopy)) {
        throw Error("Zachowana kopia wysłanych danych zadania " + JobIdText(jobId) + " (" +
                    sent->keptCopy + ") została już usunięta (archivedays=" +
                    std::to_string(AppConfig().Values().archivedays) +
                    "): można je tylko zakolejkować ponownie (z generowaniem)");
    }
    plan.original = *sent;
    plan.files = CheckedKeptFiles(sent->keptCopy, sent->sha256);
    plan.module = SelectJobModule(q, head.kon, head.dokument, jobId);
    // Only skEMail and skEMailZip count as mail; any other send kind counts as FTP. For example, a
    // module now on skEMailZip whose kept copy went by FTP is refused.
    const bool mail = plan.module.sendKind == skEMail || plan.module.sendKind == skEMailZip;
    if (mail != (sent->kind == AttemptKindText(AttemptKind::Mail))) {
        throw Error("Moduł zadania " + JobIdText(jobId) + " wysyła teraz " +
                    (mail ? "pocztą" : "na serwer ftp") + ", a zachowana kopia to " +
                    (mail ? "pliki wysłane na serwer ftp" : "wiadomość e-mail") +
                    ": można je tylko zakolejkować ponownie (z generowaniem)");
    }
    // The job's info is loaded, then its folder is set to the kept copy's, so the sender reads the
    // kept files and nothing is generated.
    if (!plan.record.LoadJobInfo(adapter, jobId)) {
        throw Error("Błąd ładowania danych zadania " + JobIdText(jobId));
    }
    plan.record.SetDir(KeptCopyDir(sent->keptCopy));
    plan.record.SetJobId(jobId);
    plan.record.SetSendKind(plan.module.sendKind);
    // This ends the read-only unit of work; the adapter goes with the function's return.
    adapter.Commit();
}

}  // namespace

AttemptRecord ResendJob(int jobId) {
    AddLog("Ponowna wysyłka zachowanej kopii dla zadania " + JobIdText(jobId), 'L');
    ResendPlan plan;
    Plan(jobId, plan);
    const AttemptRecord& original = plan.original;
    // The kind comes from the original record; Plan has already made sure it agrees with the
    // module.
    const bool mail = original.kind == AttemptKindText(AttemptKind::Mail);

    TExportSenderMail mailSender;
    // Both senders are built, but only the one for this kind is prepared and used.
    TExportSenderFtp ftpSender(plan.record.Info(), plan.module.tls);
    std::string destination;
    if (mail) {
        mailSender.PrepareMessage(plan.record.Info(), plan.module.tls);
        destination = mailSender.Destination();
    } else {
        ftpSender.SetFiles(&plan.files);
        destination = ftpSender.Destination();
    }
    TDbAdapter adapter{ConfiguredDatabase()};
    // The attempt is recorded before sending, with the original's Message-ID. The callback returns
    // the original kept copy, its hash and size, so the resend's record points at the very bytes
    // it sends.
    const BegunAttempt begun = BeginAttempt(
        adapter, {jobId, original.dokument, AttemptKind::Resend, destination, original.messageId},
        [&original](const std::string&) {
            return KeptCopy{original.keptCopy, original.sha256, original.bytes};
        });
    AttemptEnd end;
    end.attemptId = begun.attemptId;
    // Any std::exception from sending becomes errMsg rather than leaving the function, so
    // FinishAttempt always closes the attempt.
    try {
        const DeliveryReceipt receipt =
            mail ? mailSender.SendText(ReadWhole(KeptCopyDir(original.keptCopy) + kKeptMessageName))
                 : ftpSender.UploadFiles();
        end.sent = true;
        end.reply = receipt.reply;
        end.remoteSize = receipt.remoteSize;
        LogOk("Ponownie wysłano zachowaną kopię dla zadania " + JobIdText(jobId));
    } catch (const std::exception& e) {
        end.errMsg = e.what();
        LogError("TExportJob", "Błąd ponownej wysyłki zachowanej kopii dla zadania " +
                                   JobIdText(jobId) + ": " + end.errMsg);
    }
    FinishAttempt(adapter, end);
    adapter.Disconnect();
    // The new attempt is found by its id; if it is not among the job's attempts, the function
    // throws.
    for (AttemptRecord& record : ReadJobAttempts(jobId)) {
        if (record.attemptId == begun.attemptId) {
            return record;
        }
    }
    throw Error("Nie znaleziono zapisu próby wysyłki nr=[" + std::to_string(begun.attemptId) + "]");
}

}  // namespace zz
