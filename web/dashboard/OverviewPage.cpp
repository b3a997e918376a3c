// The overview: each job view with its newest job, the oldest waiting job,
// and the latest log rows.
#include "db/DbAdapter.h"
#include "db/Query.h"
#include "engine/JobTable.h"
#include "web/dashboard/DashboardContext.h"
#include "web/dashboard/Html.h"

namespace zz {
namespace {

std::string JobLine(const std::optional<JobRecord>& job) {
    if (!job) {
        return "brak";
    }
    return "<a href=\"/job?id=" + std::to_string(job->jobId) + "\">nr " +
           std::to_string(job->jobId) + "</a> " + Html(job->dokument) + ", " +
           JobDateText(job->data);
}

std::optional<JobRecord> First(TQuery& query) {
    std::vector<JobRecord> rows = ReadJobRecords(query);
    query.Close();
    return rows.empty() ? std::nullopt : std::optional<JobRecord>(std::move(rows.front()));
}

}  // namespace

HttpResponse OverviewPage(DashboardContext& context, const HttpRequest& request,
                          const Viewer& viewer) {
    std::string live = DatabasePart(context, [](TDbAdapter& adapter) {
        TQuery& query = adapter.Query;
        std::string html = "<ul class=\"tiles\">";
        for (const JobView& view : JobViews()) {
            OpenJobViewPageNewestFirst(query, view.state, std::nullopt, {}, 1);
            html += "<li class=\"tile state-" + JobStateText(view.state) +
                    "\"><a href=\"/jobs?state=" + JobStateText(view.state) + "\">" +
                    Html(view.caption) + "</a><span>najnowsze: " + JobLine(First(query)) +
                    "</span></li>";
        }
        html += "</ul>";
        OpenJobViewPage(query, ejsIdle, 0, 1);
        return html + "<p class=\"fact\">Najstarsze oczekujące zadanie: " + JobLine(First(query)) +
               "</p>";
    });
    live += "<h2>Ostatnie zdarzenia</h2>" + LogRowsHtml(context.log.Newest(10));
    return PageResponse(request, viewer, "Przegląd", "overview", FlashHtml(context, viewer), live);
}

}  // namespace zz
