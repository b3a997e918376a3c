/*
 * Runs each statement on VEX_ATTEMPT through the caller's TQuery: set the text, bind parameters by
 * name, then either Open, read and Close for a select or Execute for a write. The three selects
 * share one column list and ReadRecords, which turns the open cursor into AttemptRecord values and
 * closes it, so the query can be reused right away. A row is created as begun by NextAttemptId,
 * NextAttemptNumber and InsertAttempt. It stays begun until CompleteAttempt or MarkInterrupted
 * rewrites its result.
 */
#include "engine/records/AttemptTable.h"

#include "base/Encoding.h"
#include "db/Query.h"

namespace zz {

namespace {

// The timestamps come back as text of up to 24 characters; Stamp keeps the 19 that give the date
// and time to the second.
constexpr const char* kColumns =
    "attemptid, jobid, dokument, attempt, kind, cast(started as varchar(24)) as started_text, "
    "cast(finished as varchar(24)) as finished_text, result, destination, reply, errmsg, "
    "messageid, bytes, remote_size, sha256, kept_copy";

// A NULL column gives an empty string, which is why a begun row shows no finished time. Otherwise
// the first 19 characters are kept and the fraction of a second is dropped.
std::string Stamp(const TQuery& query, const char* column) {
    return query.IsNull(column) ? std::string() : query.AsString(column).substr(0, 19);
}

// The caller has already set the SQL and its parameters. The loop copies the rows in the
// statement's order and closes the query before it returns.
std::vector<AttemptRecord> ReadRecords(TQuery& query) {
    std::vector<AttemptRecord> records;
    for (query.Open(); !query.Eof(); query.Next()) {
        AttemptRecord r;
        r.attemptId = query.AsInteger("attemptid");
        r.jobId = static_cast<int>(query.AsInteger("jobid"));
        r.dokument = query.AsString("dokument");
        r.attempt = static_cast<int>(query.AsInteger("attempt"));
        r.kind = query.AsString("kind");
        r.started = Stamp(query, "started_text");
        r.finished = Stamp(query, "finished_text");
        r.result = query.AsString("result");
        r.destination = query.AsString("destination");
        r.reply = query.AsString("reply");
        r.errMsg = query.AsString("errmsg");
        r.messageId = query.AsString("messageid");
        // Read through AsDouble and truncated to an integer; remote_size stays unset when its
        // column is NULL.
        r.bytes = static_cast<std::int64_t>(query.AsDouble("bytes"));
        if (!query.IsNull("remote_size")) {
            r.remoteSize = static_cast<std::int64_t>(query.AsDouble("remote_size"));
        }
        r.sha256 = query.AsString("sha256");
        r.keptCopy = query.AsString("kept_copy");
        records.push_back(std::move(r));
    }
    query.Close();
    return records;
}

}  // namespace

const char* AttemptKindText(AttemptKind kind) {
    switch (kind) {
        case AttemptKind::Mail:
            return "mail";
        case AttemptKind::Ftp:
            return "ftp";
        case AttemptKind::Resend:
            return "resend";
    }
    // Reached only for a value outside the three enumerators; the KIND column then gets an empty
    // text.
    return "";
}

std::int64_t NextAttemptId(TQuery& query) {
    // Reads the next value of generator gen_vex_attempt through the one-row rdb$database without
    // inserting anything, so the caller has the id before InsertAttempt writes the row.
    query.SetSql("select gen_id(gen_vex_attempt, 1) as id from rdb$database");
    query.Open();
    const std::int64_t id = query.AsInteger("id");
    query.Close();
    return id;
}

int NextAttemptNumber(TQuery& query, int jobId, const std::string& dokument) {
    query.SetSql("select count(*) as n from vex_attempt where jobid=:jobid and dokument=:dokument");
    query.ParamInt("jobid", jobId);
    query.ParamText("dokument", dokument);
    query.Open();
    // Counts every row of the job's document, whatever its kind or result, so resends and
    // interrupted attempts raise the number too: two earlier rows give 3.
    const int number = static_cast<int>(query.AsInteger("n")) + 1;
    query.Close();
    return number;
}

void InsertAttempt(TQuery& query, std::int64_t attemptId, int number, const AttemptStart& start,
                   const KeptCopy& copy) {
    query.SetSql(
        "insert into vex_attempt(attemptid, jobid, dokument, attempt, kind, started, result, "
        "destination, messageid, bytes, sha256, kept_copy)\r\nvalues(:attemptid, :jobid, "
        ":dokument, :attempt, :kind, current_timestamp, :result, :destination, :messageid, "
        ":bytes, :sha256, :kept_copy)");
    query.ParamInt("attemptid", attemptId);
    query.ParamInt("jobid", start.jobId);
    query.ParamText("dokument", start.dokument);
    query.ParamInt("attempt", number);
    query.ParamText("kind", AttemptKindText(start.kind));
    // A new row starts as begun, stamped by the database's clock. finished, reply, errmsg and
    // remote_size are left out and stay NULL until the row is completed or marked interrupted.
    query.ParamText("result", kAttemptBegun);
    query.ParamText("destination", Cp1250Left(start.destination, 1000));
    query.ParamText("messageid", Cp1250Left(start.messageId, 250));
    query.ParamInt("bytes", copy.bytes);
    query.ParamText("sha256", copy.sha256);
    query.ParamText("kept_copy", copy.name);
    query.Execute();
}

std::vector<AttemptRecord> SelectBegunDeliveries(TQuery& query, int jobId,
                                                 const std::string& dokument) {
    query.SetSql(std::string("select ") + kColumns +
                 " from vex_attempt\r\nwhere jobid=:jobid and dokument=:dokument and "
                 "result=:result and kind in ('mail', 'ftp')\r\norder by attemptid");
    query.ParamInt("jobid", jobId);
    query.ParamText("dokument", dokument);
    query.ParamText("result", kAttemptBegun);
    return ReadRecords(query);
}

void MarkInterrupted(TQuery& query, std::int64_t attemptId) {
    query.SetSql(
        "update vex_attempt set result=:result, errmsg=:errmsg where attemptid=:attemptid");
    query.ParamText("result", kAttemptInterrupted);
    query.ParamText("errmsg",
                    "Przerwana między wysyłką a zapisem wyniku: odbiorca mógł otrzymać "
                    "dokumenty, następna próba może być duplikatem");
    query.ParamInt("attemptid", attemptId);
    query.Execute();
}

void CompleteAttempt(TQuery& query, const AttemptEnd& end) {
    query.SetSql(
        "update vex_attempt set finished=current_timestamp, result=:result, reply=:reply, "
        "errmsg=:errmsg, remote_size=:remote_size\r\nwhere attemptid=:attemptid");
    query.ParamText("result", end.sent ? kAttemptSent : kAttemptFailed);
    query.ParamText("reply", Cp1250Left(end.reply, 1000));
    query.ParamText("errmsg", Cp1250Left(end.errMsg, 2000));
    // remote_size is bound only when the size is known.
    if (end.remoteSize) {
        query.ParamInt("remote_size", *end.remoteSize);
    }
    query.ParamInt("attemptid", end.attemptId);
    query.Execute();
}

std::vector<AttemptRecord> SelectJobAttempts(TQuery& query, int jobId) {
    query.SetSql(std::string("select ") + kColumns +
                 " from vex_attempt where jobid=:jobid order by jobid desc, attemptid desc");
    query.ParamInt("jobid", jobId);
    return ReadRecords(query);
}

std::optional<AttemptRecord> SelectLastSent(TQuery& query, int jobId, const std::string& dokument) {
    // first 1 with the descending order yields at most the newest sent mail or FTP row, so
    // ReadRecords returns zero or one record.
    query.SetSql(std::string("select first 1 ") + kColumns +
                 " from vex_attempt where jobid=:jobid and dokument=:dokument and "
                 "result=:result and kind in ('mail', 'ftp')\r\n"
                 "order by jobid desc, attemptid desc");
    query.ParamInt("jobid", jobId);
    query.ParamText("dokument", dokument);
    query.ParamText("result", kAttemptSent);
    std::vector<AttemptRecord> records = ReadRecords(query);
    if (records.empty()) {
        return std::nullopt;
    }
    return std::move(records.front());
}

}  // namespace zz
