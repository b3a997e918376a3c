// zavuzada-server --status [JOBID]: what the database says about the jobs,
// in a few lines for a person; works beside a server running anywhere.
#include <cstdio>
#include <exception>
#include <string>

#include "base/Error.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "engine/JobOverview.h"
#include "engine/WorkerLease.h"
#include "engine/records/AttemptLog.h"
#include "engine/records/DeliveryArchive.h"
#include "programs/zavuzada-server/Admin.h"
#include "programs/zavuzada-server/JobNumber.h"

namespace zz {

namespace {

// Number of failed jobs listed at the end of the overview; it is passed as the limit to
// SelectLastFailedJobs.
constexpr int kErrorRows = 5;

void Line(const std::string& text) {
    // The text goes through %s, so a % inside a document name or an error message prints as
    // itself.
    std::printf("%s\n", text.c_str());
}

// Names one job the same way in every line: jobId 42 with dokument FV/7 gives nr=[42]
// dokument=[FV/7].
std::string Job(const JobSummary& job) {
    return "nr=[" + std::to_string(job.jobId) + "] dokument=[" + job.dokument + "]";
}

// Prints five parts in a fixed order, all read through the one query: counts per state, the oldest
// waiting job, the last delivery, the lease holder and the latest failures.
void PrintOverview(TQuery& query) {
    const JobOverview overview = SelectJobOverview(query);
    std::string counts;
    for (const auto& [state, count] : overview.jobsPerState) {
        // The separator goes only between entries. States A with 3 and B with 1 give "A 3, B 1";
        // with no states the line ends right after the label.
        counts += (counts.empty() ? "" : ", ") + state + " " + std::to_string(count);
    }
    Line("Zadania: " + counts);
    const auto oldest = SelectOldestWaitingJob(query);
    Line("Najstarsze oczekujące zadanie: " +
         (oldest ? Job(*oldest) + " (" + oldest->status + "), czeka " +
                       DurationText(oldest->ageSeconds)
                 : std::string("brak")));
    const auto last = SelectLastDelivery(query);
    Line("Ostatnia wysyłka: " + (last ? Job(*last) + " o " + last->sent : std::string("brak")));
    const LeaseHolder holder = ReadLeaseHolder(query);
    // An empty owner means no one holds the lease. A holder whose live flag is false is still
    // named by its host, with a note added.
    Line("Zadania wykonuje: " + (holder.owner.empty()
                                     ? std::string("nikt")
                                     : holder.host + (holder.live ? "" : " (bez sygnału życia)")));
    const auto failed = SelectLastFailedJobs(query, kErrorRows);
    // With no failures, brak stays on the heading line; otherwise each failure follows as its own
    // indented line.
    Line("Ostatnie błędy:" + std::string(failed.empty() ? " brak" : ""));
    for (const JobSummary& job : failed) {
        Line("  " + Job(job) + ": " + job.errMsg);
    }
}

// The job's delivery records, newest first, one line each with what the
// partner's server answered.
void PrintAttempts(int jobId) {
    const std::vector<AttemptRecord> records = ReadJobAttempts(jobId);
    Line("Próby wysyłki:" + std::string(records.empty() ? " brak" : ""));
    for (const AttemptRecord& r : records) {
        // Attempt 2 with no finish time gives "  2. kind started result, destination", and the
        // dash part is left out.
        std::string text = "  " + std::to_string(r.attempt) + ". " + r.kind + " " + r.started +
                           (r.finished.empty() ? "" : " – " + r.finished) + " " + r.result + ", " +
                           r.destination;
        // Optional details as name and value pairs; an empty value drops the pair. A byte count of
        // 0 and an unset remote size both become empty, so neither is shown.
        const std::pair<const char*, std::string> parts[] = {
            {"odpowiedź serwera", r.reply},
            {"błąd", r.errMsg},
            {"Message-ID", r.messageId},
            {"rozmiar [B]", r.bytes > 0 ? std::to_string(r.bytes) : ""},
            {"rozmiar na serwerze [B]", r.remoteSize ? std::to_string(*r.remoteSize) : ""},
            {"SHA-256", r.sha256},
            {"kopia",
             r.keptCopy.empty() ? "" : r.keptCopy + (IsKept(r.keptCopy) ? "" : " (usunięta)")},
        };
        // The order of this array is the order of the details in the line.
        for (const auto& [name, value] : parts) {
            if (!value.empty()) {
                text += "; " + std::string(name) + ": " + value;
            }
        }
        Line(text);
    }
}

void PrintJob(TQuery& query, int jobId) {
    const auto job = SelectJobSummary(query, jobId);
    // Thrown to StatusCommand, which prints it on standard error and returns 1.
    if (!job) {
        throw Error("Brak zadania nr=[" + std::to_string(jobId) + "]");
    }
    Line("Zadanie " + Job(*job) + ", kontrahent=[" + std::to_string(job->kon) + "]");
    Line("Status: " + job->status + ", nieudanych prób wysyłki: " + std::to_string(job->attempts) +
         (job->nextTry.empty() ? "" : ", następna próba " + job->nextTry));
    Line("Dodane: " + job->queued +
         (job->generated.empty() ? "" : ", wygenerowane: " + job->generated) +
         (job->sent.empty() ? "" : ", wysłane: " + job->sent));
    if (!job->errMsg.empty()) {
        Line("Błąd: " + job->errMsg);
    }
    // Attempts are read by job number through ReadJobAttempts, not through the query.
    PrintAttempts(jobId);
}

}  // namespace

// An empty jobId prints the overview and a valid number prints that job. Returns 0 when everything
// was printed, or 1 after any exception, with its message on standard error.
int StatusCommand(const std::string& jobId) {
    try {
        const std::optional<int> number = ParseJobNumber(jobId);
        // Checked before connecting, so a bad number fails without touching the database. An empty
        // jobId passes whatever ParseJobNumber returns, because it asks for the overview.
        if (!jobId.empty() && !number) {
            throw Error("Nieprawidłowy numer zadania: " + jobId);
        }
        TDbAdapter adapter{ConfiguredDatabase()};
        // Set before Connect, so it already applies to the connection attempt.
        adapter.Silent = true;
        if (!adapter.Connect()) {
            throw Error("Brak połączenia z bazą danych");
        }
        if (jobId.empty()) {
            PrintOverview(adapter.Query);
        } else {
            PrintJob(adapter.Query, *number);
        }
        // The command only reads, so its transaction is rolled back rather than committed.
        adapter.Rollback();
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        // Flushed first, so the lines already printed come out before the error message.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

}  // namespace zz
