// A job's page: its row, what can be done to it, and its recent log rows.
#include <charconv>

#include "db/DbAdapter.h"
#include "db/Query.h"
#include "engine/JobChange.h"
#include "engine/JobTable.h"
#include "engine/records/AttemptColumns.h"
#include "engine/records/AttemptLog.h"
#include "engine/records/DeliveryArchive.h"
#include "web/dashboard/DashboardContext.h"
#include "web/dashboard/Html.h"

namespace zz {
namespace {

// Every column of the job table, in the order the job's page lists them, independent of any view's
// own column set.
constexpr JobColumn kAllColumns[] = {JobColumn::JobId,    JobColumn::Dokument, JobColumn::Kon,
                                     JobColumn::Data,     JobColumn::DataGen,  JobColumn::DataSent,
                                     JobColumn::Attempts, JobColumn::NextTry,  JobColumn::ErrMsg};

std::string RowHtml(const JobRecord& job) {
    // A known state is shown by its view's caption; a status text that names no view is shown
    // escaped as it stands.
    const auto state = ViewState(job.status);
    std::string html = "<dl class=\"job\"><dt>STATUS</dt><dd class=\"state\">" +
                       Html(state ? JobViewOf(*state).caption : job.status) + "</dd>";
    for (const JobColumn column : kAllColumns) {
        html += std::string("<dt>") + JobColumnName(column) + "</dt><dd>" + JobCell(job, column) +
                "</dd>";
    }
    return html + "</dl>";
}

// The job's delivery records, newest first, with a link to each kept copy.
std::string AttemptsHtml(std::int64_t jobId) {
    // With no attempt records the history is a single paragraph instead of an empty table.
    const std::vector<AttemptRecord> records = ReadJobAttempts(static_cast<int>(jobId));
    if (records.empty()) {
        return "<p class=\"empty\">Brak prób wysyłki</p>";
    }
    std::string html = "<div class=\"table\"><table class=\"jobs attempts\"><thead><tr>";
    for (const AttemptColumn& column : AttemptColumns()) {
        html += "<th>" + Html(column.title) + "</th>";
    }
    html += "<th>Pobierz</th></tr></thead><tbody>";
    for (const AttemptRecord& record : records) {
        html += "<tr>";
        for (const AttemptColumn& column : AttemptColumns()) {
            html += "<td>" + Html(column.text(record)) + "</td>";
        }
        html += "<td>";
        // An attempt without a kept copy leaves the cell empty; one whose copy is no longer kept
        // says so instead of linking to a download that would answer 404.
        if (!record.keptCopy.empty()) {
            html += IsKept(record.keptCopy)
                        ? "<a class=\"copy\" href=\"/job/copy?id=" + std::to_string(jobId) +
                              "&amp;attempt=" + std::to_string(record.attemptId) +
                              "\">zachowana kopia</a>"
                        : std::string("już usunięta");
        }
        html += "</td></tr>";
    }
    return html + "</tbody></table></div>";
}

}  // namespace

HttpResponse JobPage(DashboardContext& context, const HttpRequest& request, const Viewer& viewer) {
    const std::string idText = request.Query("id");
    std::int64_t jobId = 0;
    // The whole id must parse as one 64-bit integer: "12x", an empty value or one too large is
    // answered with 404 before the database is touched.
    const auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), jobId);
    if (idText.empty() || ec != std::errc() || end != idText.data() + idText.size()) {
        return MessagePage(request, viewer, 404, "Nie znaleziono", "Niepoprawny numer zadania",
                           "/");
    }
    const std::string id = std::to_string(jobId);
    const std::string title = "Zadanie nr " + id;
    // Opens the single row of this job and closes the query before building HTML; an empty result
    // says the job was not found.
    std::string live = DatabasePart(context, [&](TDbAdapter& adapter) {
        OpenJobRow(adapter.Query, jobId);
        const std::vector<JobRecord> rows = ReadJobRecords(adapter.Query);
        adapter.Query.Close();
        if (rows.empty()) {
            return "<p class=\"empty\">Nie znaleziono zadania JOBID=" + id + "</p>";
        }
        std::string html = RowHtml(rows.front());
        // The action form appears only for a known state the operator may change; its hidden id
        // field makes the buttons act on this job with no box checked, and back returns here.
        if (const auto state = ViewState(rows.front().status); state && OperatorMayChange(*state)) {
            html += ActionForm(viewer, *state, "/job?id=" + id,
                               "<input type=\"hidden\" name=\"id\" value=\"" + id + "\">");
        }
        return html;
    });
    live += "<h2>Historia wysyłki</h2>" +
            DatabasePart(context, [jobId](TDbAdapter&) { return AttemptsHtml(jobId); });
    // The rows logged while the job was in hand, and those naming it.
    live += "<h2>Log zadania</h2>" +
            LogRowsHtml(context.log.OfJob(100, static_cast<int>(jobId),
                                          {"JobID=[" + id + "]", "zadania nr=[" + id + "]"}));
    // The row, the history and the log rows make up the live part that the script refreshes; the
    // flash message stays in the head.
    return PageResponse(request, viewer, title, "", FlashHtml(context, viewer), live);
}

}  // namespace zz
