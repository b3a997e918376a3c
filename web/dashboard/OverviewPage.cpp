// The overview: jobs per state, whether this server runs the jobs and who
// holds the lease, the oldest waiting job, the last delivery, the open alert
// incidents and the latest log rows. The database is asked through the
// overview the operators' endpoints share (one statement a second at most,
// however many browsers watch) and, for the two jobs, at most once a second
// by all browsers together.
#include "db/DbAdapter.h"
#include "engine/JobOverview.h"
#include "engine/ServerOverview.h"
#include "web/dashboard/DashboardContext.h"
#include "web/dashboard/Html.h"

namespace zz {
namespace {

constexpr int kOverviewRefreshSeconds = 10;

std::string JobLink(const JobSummary& job) {
    return "<a href=\"/job?id=" + std::to_string(job.jobId) + "\">nr " + std::to_string(job.jobId) +
           "</a> " + Html(job.dokument);
}

std::string Fact(const std::string& caption, const std::string& html) {
    return "<dt>" + Html(caption) + "</dt><dd>" + html + "</dd>";
}

std::string RoleHtml(const FactsSnapshot& facts) {
    switch (facts.role) {
        case WorkerRole::Active:
            return "ten serwer (aktywny)";
        case WorkerRole::Standby:
            return "<span class=\"error\">" +
                   Html("tryb rezerwowy: zadania wykonuje " + facts.leaseHolder) + "</span>";
        case WorkerRole::Starting:
            break;
    }
    return "uruchamianie";
}

std::string TilesHtml(const ServerOverview& overview) {
    std::string html = "<ul class=\"tiles\">";
    for (const JobView& view : JobViews()) {
        const std::string state = JobStateText(view.state);
        const auto count = overview.jobs.jobsPerState.find(state);
        html += "<li class=\"tile state-" + state + "\"><a href=\"/jobs?state=" + state + "\">" +
                Html(view.caption) + "</a><span class=\"count\">" +
                (overview.databaseAnswered && count != overview.jobs.jobsPerState.end()
                     ? std::to_string(count->second)
                     : std::string("–")) +
                "</span></li>";
    }
    return html + "</ul>";
}

// The two jobs a person asks about first, from the database.
std::string JobFactsHtml(TDbAdapter& adapter) {
    const auto oldest = SelectOldestWaitingJob(adapter.Query);
    const auto last = SelectLastDelivery(adapter.Query);
    return Fact("Najstarsze oczekujące zadanie",
                oldest ? JobLink(*oldest) + ", czeka " + DurationText(oldest->ageSeconds)
                       : std::string("brak")) +
           Fact("Ostatnia wysyłka",
                last ? JobLink(*last) + " o " + Html(last->sent) : std::string("brak"));
}

}  // namespace

HttpResponse OverviewPage(DashboardContext& context, const HttpRequest& request,
                          const Viewer& viewer) {
    const ServerOverview overview = ReadServerOverview();
    std::string live = TilesHtml(overview) + "<dl class=\"facts\">";
    if (!overview.databaseAnswered) {
        live += Fact("Baza danych",
                     "<span class=\"error\">" + Html(overview.databaseError) + "</span>");
    }
    live += Fact("Zadania wykonuje", RoleHtml(overview.facts));
    live += context.overviewJobs.Get([&context] {
        return DatabasePart(context, [](TDbAdapter& adapter) { return JobFactsHtml(adapter); });
    });
    std::string incidents;
    for (const std::string& incident : overview.facts.openIncidents) {
        incidents += "<li>" + Html(incident) + "</li>";
    }
    live += Fact("Otwarte incydenty", incidents.empty()
                                          ? std::string("brak")
                                          : "<ul class=\"incidents\">" + incidents + "</ul>");
    live += "</dl><h2>Ostatnie zdarzenia</h2>" + LogRowsHtml(context.log.Newest(10));
    // Counting the jobs per state reads the whole table: less often here.
    return PageResponse(request, viewer, "Przegląd", "overview", FlashHtml(context, viewer), live,
                        kOverviewRefreshSeconds);
}

}  // namespace zz
