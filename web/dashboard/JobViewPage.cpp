// The job views: the jobs of one state, newest first, a page at a time,
// narrowed by document symbol and contractor; the sent and failed ones with
// check boxes for the actions.
#include <charconv>

#include "base/Encoding.h"
#include "db/DbAdapter.h"
#include "db/Query.h"
#include "engine/JobRecord.h"
#include "engine/JobTable.h"
#include "engine/JobViews.h"
#include "web/dashboard/DashboardContext.h"
#include "web/dashboard/Html.h"

namespace zz {
namespace {

// Accepts only a whole non-negative 64-bit integer: "-5", "7a" and an empty text all give none.
std::optional<std::int64_t> Number(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// The link is plain text with raw '&' separators, and callers pass it through Html before putting
// it in an attribute: state ejsError, dokument "FV 1", kon 12 and before 300 give
// "/jobs?state=ejsError&dokument=FV%201&kon=12&before=300".
std::string ViewLink(JobState state, const JobSearch& search, std::optional<std::int64_t> before) {
    std::string link = "/jobs?state=" + JobStateText(state);
    if (!search.dokument.empty()) {
        link += "&dokument=" + UrlValue(search.dokument);
    }
    if (search.kon) {
        link += "&kon=" + std::to_string(*search.kon);
    }
    if (before) {
        link += "&before=" + std::to_string(*before);
    }
    return link;
}

std::string SearchForm(const JobView& view, const HttpRequest& request) {
    // The fields echo the raw request values, escaped, so a rejected KON or a too long DOKUMENT
    // stays in its box to be corrected.
    return "<form class=\"search\" method=\"get\" action=\"/jobs\">"
           "<input type=\"hidden\" name=\"state\" value=\"" +
           JobStateText(view.state) +
           "\"><label>DOKUMENT <input name=\"dokument\" maxlength=\"10\" value=\"" +
           Html(request.Query("dokument")) +
           "\"></label><label>KON <input name=\"kon\" inputmode=\"numeric\" maxlength=\"10\" "
           "value=\"" +
           Html(request.Query("kon")) + "\"></label><button type=\"submit\">Szukaj</button></form>";
}

}  // namespace

std::string JobCell(const JobRecord& job, JobColumn column) {
    // Text columns go through Html and numbers through to_string; the JobId cell links to the
    // job's page.
    switch (column) {
        case JobColumn::JobId:
            return "<a href=\"/job?id=" + std::to_string(job.jobId) + "\">" +
                   std::to_string(job.jobId) + "</a>";
        case JobColumn::Dokument:
            return Html(job.dokument);
        case JobColumn::Kon:
            return std::to_string(job.kon);
        case JobColumn::Data:
            return JobDateText(job.data);
        case JobColumn::DataGen:
            return JobDateText(job.dataGen);
        case JobColumn::DataSent:
            return JobDateText(job.dataSent);
        case JobColumn::ErrMsg:
            return "<span class=\"errmsg\">" + Html(job.errMsg) + "</span>";
        case JobColumn::Attempts:
            return std::to_string(job.attempts);
        case JobColumn::NextTry:
            return JobDateText(job.nextTry);
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

std::string JobTableHtml(const JobView& view, const std::vector<JobRecord>& jobs, bool select) {
    std::string html = "<div class=\"table\"><table class=\"jobs\"><thead><tr>";
    if (select) {
        html += "<th><input type=\"checkbox\" class=\"all\" aria-label=\"Zaznacz wszystkie\"></th>";
    }
    for (const JobColumn column : view.columns) {
        html += std::string("<th>") + JobColumnName(column) + "</th>";
    }
    html += "</tr></thead><tbody>";
    for (const JobRecord& job : jobs) {
        html += "<tr>";
        if (select) {
            // Through the form attribute each box belongs to the form with id "actions" even
            // though it sits outside it, so every checked row posts its own id field.
            html += "<td><input type=\"checkbox\" name=\"id\" form=\"actions\" value=\"" +
                    std::to_string(job.jobId) + "\" aria-label=\"Zaznacz " +
                    std::to_string(job.jobId) + "\"></td>";
        }
        for (const JobColumn column : view.columns) {
            html += "<td>" + JobCell(job, column) + "</td>";
        }
        html += "</tr>";
    }
    return html + "</tbody></table></div>";
}

std::string ActionForm(const Viewer& viewer, JobState state, const std::string& back,
                       const std::string& hiddenIds) {
    // The state and back travel with the token as hidden fields; back is escaped here, but
    // hiddenIds is inserted as given, so callers must pass ready HTML.
    return "<form id=\"actions\" class=\"actions\" method=\"post\" action=\"/jobs/action\">" +
           CsrfField(viewer) + "<input type=\"hidden\" name=\"state\" value=\"" +
           JobStateText(state) + "\"><input type=\"hidden\" name=\"back\" value=\"" + Html(back) +
           "\">" + hiddenIds +
           "<button type=\"submit\" name=\"action\" value=\"queue\">Zakolejkuj ponownie</button>" +
           (JobViewOf(state).resend ? "<button type=\"submit\" name=\"action\" value=\"resend\">"
                                      "Wyślij ponownie (bez generowania)</button>"
                                    : "") +
           "<button type=\"submit\" name=\"action\" value=\"delete\">Usuń</button></form>";
}

HttpResponse JobViewPage(DashboardContext& context, const HttpRequest& request,
                         const Viewer& viewer) {
    const auto state = ViewState(request.Query("state"));
    if (!state) {
        return MessagePage(request, viewer, 404, "Nie znaleziono", "Nie ma takiego widoku zadań",
                           "/");
    }
    const JobView& view = JobViewOf(*state);
    JobSearch search;
    search.dokument = request.Query("dokument");
    std::string head = FlashHtml(context, viewer) + SearchForm(view, request);
    // A search that no job can match shows no rows and says why.
    std::string problem;
    // KON is parsed only when given; a value that is negative, not a number or above the int
    // maximum 2147483647 sets the problem instead of reaching the query.
    if (!request.Query("kon").empty()) {
        search.kon = Number(request.Query("kon"));
        if (!search.kon || *search.kon > 2147483647) {
            problem = "KON musi być liczbą całkowitą od 0 do 2147483647";
        }
    }
    // The length is measured with Cp1250Length rather than the request's byte count; when both
    // checks fail, this message replaces the KON one.
    if (Cp1250Length(search.dokument) > 10) {
        problem = "DOKUMENT ma najwyżej 10 znaków";
    }
    // A missing or invalid before means the newest page.
    const auto before = Number(request.Query("before"));
    const std::string self = ViewLink(*state, search, before);
    // The form is added even after a failed search, and its back link keeps the search and the
    // page, so an action returns to the same view.
    if (view.actions) {
        head += ActionForm(viewer, *state, self, "");
    }

    if (!problem.empty()) {
        head += "<p class=\"error\">" + Html(problem) + "</p>";
        // With a problem the database is never queried, and the live part is a fixed empty
        // paragraph.
        return PageResponse(request, viewer, view.caption, JobStateText(*state), head,
                            "<p class=\"empty\">Brak zadań</p>");
    }
    const std::string live = DatabasePart(context, [&](TDbAdapter& adapter) {
        // Asks for one row more than a page: with kJobPageSize at 50, a 51st row only proves there
        // are older jobs and is then cut off.
        OpenJobViewPageNewestFirst(adapter.Query, *state, before, search, kJobPageSize + 1);
        std::vector<JobRecord> jobs = ReadJobRecords(adapter.Query);
        adapter.Query.Close();
        const bool older = jobs.size() > static_cast<std::size_t>(kJobPageSize);
        jobs.resize(std::min(jobs.size(), static_cast<std::size_t>(kJobPageSize)));
        std::string html = jobs.empty() ? "<p class=\"empty\">Brak zadań</p>"
                                        : JobTableHtml(view, jobs, view.actions);
        html += "<p class=\"pages\">";
        if (before) {
            html +=
                "<a href=\"" + Html(ViewLink(*state, search, std::nullopt)) + "\">Najnowsze</a>";
        }
        if (older) {
            // The link carries the last shown job's id as before, for example before=900 when the
            // page ends at job 900; the newest link drops before entirely.
            html +=
                "<a href=\"" + Html(ViewLink(*state, search, jobs.back().jobId)) + "\">Starsze</a>";
        }
        return html + "</p>";
    });
    return PageResponse(request, viewer, view.caption, JobStateText(*state), head, live);
}

}  // namespace zz
