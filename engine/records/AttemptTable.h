#pragma once
// Every statement on the delivery records table VEX_ATTEMPT: one row per
// delivery attempt of a job, written as begun before anything is sent and
// completed with what the partner's server answered. Each runs on the
// caller's query in the caller's transaction and throws the database's error.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/records/DeliveryArchive.h"

namespace zz {

class TQuery;

enum class AttemptKind { Mail, Ftp, Resend };
// "mail", "ftp", "resend": the KIND column.
const char* AttemptKindText(AttemptKind kind);

// The RESULT column: begun until the attempt ends; interrupted when a later
// run found it still begun (its run ended between the send and the result:
// the partner may have got the documents twice).
inline constexpr const char* kAttemptBegun = "begun";
inline constexpr const char* kAttemptSent = "sent";
inline constexpr const char* kAttemptFailed = "failed";
inline constexpr const char* kAttemptInterrupted = "interrupted";

// What is known before the send.
struct AttemptStart {
    int jobId = 0;
    std::string dokument;  // the job's document, as VEX_JOB holds it
    AttemptKind kind = AttemptKind::Mail;
    std::string destination;  // server and port, recipients or remote files; never a password
    std::string messageId;    // mail: without angle brackets
};

// What the attempt came to.
struct AttemptEnd {
    std::int64_t attemptId = 0;
    bool sent = false;
    std::string errMsg;  // why it failed
    std::string reply;   // the server's final reply
    std::optional<std::int64_t> remoteSize;
};

// One row as the views show it.
struct AttemptRecord {
    std::int64_t attemptId = 0;
    int jobId = 0;
    std::string dokument;
    int attempt = 0;  // 1 for the job's first
    std::string kind;
    std::string started;   // "yyyy-mm-dd hh:mm:ss" by the database's clock
    std::string finished;  // empty while begun
    std::string result;
    std::string destination;
    std::string reply;
    std::string errMsg;
    std::string messageId;
    std::int64_t bytes = 0;
    std::optional<std::int64_t> remoteSize;
    std::string sha256;
    std::string keptCopy;  // the copy's name under the archive; empty when none was kept
};

std::int64_t NextAttemptId(TQuery& query);
// One more than the job's attempts so far.
int NextAttemptNumber(TQuery& query, int jobId, const std::string& dokument);
// The row as begun, stamped now.
void InsertAttempt(TQuery& query, std::int64_t attemptId, int number, const AttemptStart& start,
                   const KeptCopy& copy);
// The job's delivery rows (mail or FTP, not resends) still begun.
std::vector<AttemptRecord> SelectBegunDeliveries(TQuery& query, int jobId,
                                                 const std::string& dokument);
void MarkInterrupted(TQuery& query, std::int64_t attemptId);
// Stamps the end and stores the outcome (texts cut to their columns).
void CompleteAttempt(TQuery& query, const AttemptEnd& end);
// Every row of the job, newest first.
std::vector<AttemptRecord> SelectJobAttempts(TQuery& query, int jobId);
// The newest sent delivery (mail or FTP, not a resend) of the job's
// document: the bytes a resend sends again.
std::optional<AttemptRecord> SelectLastSent(TQuery& query, int jobId, const std::string& dokument);

}  // namespace zz
