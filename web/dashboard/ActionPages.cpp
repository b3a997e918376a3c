// The actions on jobs: the window's question first (a page of its own with
// "Tak" and "Nie"), then job by job, each committed on its own, the first
// failure ending the rest; the worker woken once for what it must take up.
#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>

#include "base/EventLog.h"
#include "base/LogContext.h"
#include "db/DbAdapter.h"
#include "db/FbConnection.h"
#include "engine/ExportWorker.h"
#include "engine/JobChange.h"
#include "engine/ResendJob.h"
#include "web/dashboard/DashboardContext.h"
#include "web/dashboard/Html.h"

namespace zz {
namespace {

// What one action does to one job: nothing when done, else why not (also
// by throwing zz::Error).
using JobStep = std::string (*)(TDbAdapter& adapter, std::int64_t jobId, JobState shown);

std::string Change(TDbAdapter& adapter, JobChange change, std::int64_t jobId, JobState shown) {
    ApplyJobChange(adapter.Query, change, jobId, shown);
    adapter.Connection().Commit();
    return "";
}

struct ActionKind {
    const char* name;      // the form's value
    const char* question;  // the window's
    const char* done;      // for the log row
    const char* outcome;   // for the message on the next page
    bool (*offered)(const JobView& view);
    JobStep step;
    // A resend talks to the partner's server for each job: a request takes
    // no more than this many at once.
    std::size_t most;
    bool wakesWorker;  // as the window does after its changes
};

const ActionKind kActions[] = {
    {"queue", JobChangeQuestion(JobChange::Queue), "ponownie zakolejkowano zadanie",
     "Ponownie zakolejkowano zadania", [](const JobView& view) { return view.actions; },
     [](TDbAdapter& adapter, std::int64_t id, JobState shown) {
         return Change(adapter, JobChange::Queue, id, shown);
     },
     std::numeric_limits<std::size_t>::max(), true},
    {"delete", JobChangeQuestion(JobChange::Delete), "usunięto zadanie", "Usunięto zadania",
     [](const JobView& view) { return view.actions; },
     [](TDbAdapter& adapter, std::int64_t id, JobState shown) {
         return Change(adapter, JobChange::Delete, id, shown);
     },
     std::numeric_limits<std::size_t>::max(), true},
    {"resend", kResendQuestion, "wysłano ponownie zachowaną kopię zadania",
     "Wysłano ponownie zadania", [](const JobView& view) { return view.resend; },
     [](TDbAdapter&, std::int64_t id, JobState) {
         // Over connections of its own; the job's row stays as it is.
         const AttemptRecord record = ResendJob(static_cast<int>(id));
         return record.result == kAttemptSent ? std::string() : record.errMsg;
     },
     20, false},
};

// Only a path of this server: a form cannot send the browser elsewhere.
std::string SafeBack(const std::string& back, JobState state) {
    if (back.size() > 1 && back.front() == '/' && back[1] != '/' && back[1] != '\\' &&
        back.find_first_of("\r\n") == std::string::npos) {
        return back;
    }
    return "/jobs?state=" + JobStateText(state);
}

std::string ConfirmPage(const Viewer& viewer, const ActionKind& kind, JobState state,
                        const std::string& back, const std::vector<std::int64_t>& ids) {
    std::string hidden;
    std::string list;
    for (const std::int64_t id : ids) {
        hidden += "<input type=\"hidden\" name=\"id\" value=\"" + std::to_string(id) + "\">";
        list += (list.empty() ? "" : ", ") + std::to_string(id);
    }
    return "<section class=\"question\" role=\"alertdialog\" aria-labelledby=\"question\">"
           "<h2>Pytanie</h2><p id=\"question\">" +
           Html(kind.question) + "</p><p>JOBID: " + list +
           "</p><form method=\"post\" action=\"/jobs/action\">" + CsrfField(viewer) +
           "<input type=\"hidden\" name=\"state\" value=\"" + JobStateText(state) +
           "\"><input type=\"hidden\" name=\"back\" value=\"" + Html(back) +
           "\"><input type=\"hidden\" name=\"action\" value=\"" + kind.name +
           "\"><input type=\"hidden\" name=\"confirmed\" value=\"1\">" + hidden +
           "<button type=\"submit\" name=\"answer\" value=\"yes\">Tak</button>"
           "<a class=\"button\" href=\"" +
           Html(back) + "\" autofocus>Nie</a></form></section>";
}

}  // namespace

HttpResponse JobAction(DashboardContext& context, const HttpRequest& request,
                       const Viewer& viewer) {
    const FormFields form = ParseForm(request.body);
    const auto state = ViewState(FormValue(form, "state"));
    const ActionKind* kind = nullptr;
    for (const ActionKind& candidate : kActions) {
        if (FormValue(form, "action") == candidate.name) {
            kind = &candidate;
        }
    }
    if (!state || !kind || !kind->offered(JobViewOf(*state))) {
        return MessagePage(request, viewer, 400, "Odmowa",
                           "Tej akcji nie można wykonać na zadaniach tego widoku", "/");
    }
    const std::string back = SafeBack(FormValue(form, "back"), *state);
    std::vector<std::int64_t> ids;
    for (const std::string& text : FormValues(form, "id")) {
        std::int64_t id = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        // Once each, in the order of the page.
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty() &&
            std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    }
    if (ids.empty()) {
        context.sessions.SetFlash(viewer.token, "Nie zaznaczono żadnego zadania");
        return Redirect(back);
    }
    if (ids.size() > kind->most) {
        context.sessions.SetFlash(
            viewer.token, "Najwyżej " + std::to_string(kind->most) + " zadań naraz; zaznacz mniej");
        return Redirect(back);
    }
    if (FormValue(form, "confirmed") != "1") {
        return PageResponse(request, viewer, JobViewOf(*state).caption, JobStateText(*state),
                            ConfirmPage(viewer, *kind, *state, back, ids), "");
    }

    const auto adapter = context.database.Open();
    if (!adapter) {
        return MessagePage(request, viewer, 503, "Błąd", "Baza danych: BRAK POŁĄCZENIA", back);
    }
    // Each job is committed on its own: the jobs handled before a failure
    // stay handled, the rest are not touched, as in the window.
    std::size_t handled = 0;
    std::string failure;
    for (const std::int64_t id : ids) {
        const std::string job = JobIdText(id);
        try {
            failure = kind->step(*adapter, id, *state);
        } catch (const std::exception& e) {
            try {
                adapter->Connection().Rollback();
            } catch (const std::exception&) {
                // The attachment is gone; the adapter drops it.
            }
            failure = e.what();
        }
        if (!failure.empty()) {
            failure += " (" + job + ")";
            LogError(kLogSource, "Użytkownik " + viewer.user + ": " + failure);
            break;
        }
        ++handled;
        LogOk("Panel WWW, użytkownik " + viewer.user + ": " + kind->done + " " + job);
    }
    if (handled > 0 && kind->wakesWorker) {
        TExportWorker::WakeUp();
    }
    std::string outcome = std::string(kind->outcome) + ": " + std::to_string(handled) + " z " +
                          std::to_string(ids.size());
    if (!failure.empty()) {
        outcome += ". Błąd: " + failure;
    }
    context.sessions.SetFlash(viewer.token, outcome);
    // A deleted job has no page any more: back to its view.
    return Redirect(std::string(kind->name) == "delete" && back.starts_with("/job?")
                        ? "/jobs?state=" + JobStateText(*state)
                        : back);
}

}  // namespace zz
