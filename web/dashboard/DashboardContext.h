#pragma once
// What the dashboard's pages share for the life of the listener, and the
// pieces every page is built from.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/JobRecord.h"
#include "engine/JobState.h"
#include "engine/JobViews.h"
#include "web/HttpMessage.h"
#include "web/dashboard/DashboardDatabase.h"
#include "web/dashboard/LoginThrottle.h"
#include "web/dashboard/RecentLog.h"
#include "web/dashboard/Sessions.h"

namespace zz {

// A part of a page that all viewers share, built at most once per maxAge:
// browsers watching in numbers cost the database what one does.
class SharedPart {
public:
    explicit SharedPart(std::chrono::milliseconds maxAge) : maxAge_(maxAge) {}
    std::string Get(const std::function<std::string()>& build);

private:
    const std::chrono::milliseconds maxAge_;
    std::mutex lock_;
    std::chrono::steady_clock::time_point builtAt_{};
    std::string html_;
    bool built_ = false;
};

struct DashboardContext {
    SessionStore sessions;
    LoginThrottle throttle;
    RecentLog log;
    DashboardDatabase database;
    SharedPart overviewJobs{std::chrono::milliseconds(1000)};
};

// The logged-in user a page is built for.
struct Viewer {
    std::string user;
    std::string csrf;
    std::string token;  // of the session
};

inline constexpr const char* kSessionCookie = "zz_session";
inline constexpr int kJobPageSize = 50;
// Source of the dashboard's rows in the event log.
inline constexpr const char* kLogSource = "Panel WWW";

// The state of a job view named in a request ("ejsError" ...); none for
// anything else.
std::optional<JobState> ViewState(const std::string& text);

// The answer every page and action shares: the security headers (a
// Content-Security-Policy that allows no inline script, no framing, no
// referrer to other sites) on an HTML body.
HttpResponse HtmlResponse(int status, std::string body);
HttpResponse Redirect(const std::string& location);

// A whole page: the title, the navigation (current names the entry shown as
// active: "overview", a state's text or "log"), the parts that stay (head)
// and the part the script refreshes every refreshSeconds (live; none when
// empty). A request of the script (header X-Dashboard-Live: 1) gets the
// live part alone.
inline constexpr int kRefreshSeconds = 3;
HttpResponse PageResponse(const HttpRequest& request, const Viewer& viewer,
                          const std::string& title, const std::string& current,
                          const std::string& head, const std::string& live,
                          int refreshSeconds = kRefreshSeconds);
// The page of a message (errors of actions, refusals), with a link back.
HttpResponse MessagePage(const HttpRequest& request, const Viewer& viewer, int status,
                         const std::string& title, const std::string& text,
                         const std::string& back);
// The text of a session's one-time message for the next page, if any, as
// HTML; empty when none.
std::string FlashHtml(DashboardContext& context, const Viewer& viewer);

// The part of a page read from the database: build's HTML on a connected
// adapter, or the paragraph that says why there is none ("Baza danych: BRAK
// POŁĄCZENIA", or the database's error; not logged: a watching browser asks
// every few seconds).
std::string DatabasePart(DashboardContext& context,
                         const std::function<std::string(TDbAdapter&)>& build);

// The hidden field of the CSRF token, for every form that acts.
std::string CsrfField(const Viewer& viewer);

// A cell of a job view as HTML, every text escaped.
std::string JobCell(const JobRecord& job, JobColumn column);
// The table of a job view; select: a check box per row for the form
// "actions".
std::string JobTableHtml(const JobView& view, const std::vector<JobRecord>& jobs, bool select);
// The form of the actions on jobs of state; hiddenIds: the jobs it acts on
// when no box is checked (a job's page), as hidden fields.
std::string ActionForm(const Viewer& viewer, JobState state, const std::string& back,
                       const std::string& hiddenIds);

// Log messages as a list, newest first, escaped.
std::string LogRowsHtml(const std::vector<LogMessage>& messages);

// The pages; each answers for a logged-in viewer.
HttpResponse OverviewPage(DashboardContext& context, const HttpRequest& request,
                          const Viewer& viewer);
HttpResponse JobViewPage(DashboardContext& context, const HttpRequest& request,
                         const Viewer& viewer);
HttpResponse JobPage(DashboardContext& context, const HttpRequest& request, const Viewer& viewer);
// A kept copy's bytes (one file, or the list of its files first).
HttpResponse CopyDownload(DashboardContext& context, const HttpRequest& request,
                          const Viewer& viewer);
HttpResponse LogPage(DashboardContext& context, const HttpRequest& request, const Viewer& viewer);
// POST: re-queue or delete, after the confirmation; the CSRF token is
// checked before.
HttpResponse JobAction(DashboardContext& context, const HttpRequest& request, const Viewer& viewer);

// Login and logout; the login form needs no session.
HttpResponse LoginForm(const HttpRequest& request, const std::string& message = "",
                       int status = 200);
HttpResponse Login(DashboardContext& context, const HttpRequest& request);
HttpResponse Logout(DashboardContext& context, const HttpRequest& request, const Viewer& viewer);

}  // namespace zz
