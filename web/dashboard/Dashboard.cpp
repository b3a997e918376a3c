/*
 * Wires the dashboard's routes to one shared context. Pages go through ForViewer, which turns the
 * session cookie into a Viewer or answers with the login. Actions go through ForAction, which also
 * refuses a foreign Origin or a wrong form token before the action runs. Assets are served from
 * memory, with the content type picked by the name's extension.
 */
#include "web/dashboard/Dashboard.h"

#include <memory>

#include "base/EventLog.h"
#include "web/dashboard/Assets.h"
#include "web/dashboard/DashboardContext.h"
#include "web/dashboard/Html.h"

namespace zz {
namespace {

using Page = HttpResponse (*)(DashboardContext&, const HttpRequest&, const Viewer&);

// A request from a page of another site carries its origin: refused even
// before the session and token are looked at.
bool ForeignOrigin(const HttpRequest& request) {
    const std::string origin = request.Header("origin");
    // A request without an Origin header is not treated as foreign; for actions the CSRF token
    // still has to match.
    if (origin.empty()) {
        return false;
    }
    const std::size_t scheme = origin.find("://");
    return scheme == std::string::npos || origin.substr(scheme + 3) != request.Header("host");
}

std::optional<Viewer> SessionViewer(DashboardContext& context, const HttpRequest& request) {
    // An absent or unknown cookie gives no session and so no viewer; the session's CSRF token
    // travels in the Viewer for the page's forms.
    const std::string token = request.Cookie(kSessionCookie);
    const auto session = context.sessions.Find(token);
    if (!session) {
        return std::nullopt;
    }
    return Viewer{session->user, session->csrf, token};
}

// A page for logged-in users: the others go to the login (the script's
// refresh learns it from 401).
HttpHandler ForViewer(const std::shared_ptr<DashboardContext>& context, Page page) {
    // The lambda holds its own copy of the shared pointer, so the context lives as long as any
    // handler does.
    return [context, page](const HttpRequest& request) {
        const auto viewer = SessionViewer(*context, request);
        if (!viewer) {
            return request.Header("x-dashboard-live") == "1" ? HtmlResponse(401, "")
                                                             : Redirect("/login");
        }
        return page(*context, request, *viewer);
    };
}

// An action: a session, and the token of its pages in the form.
HttpHandler ForAction(const std::shared_ptr<DashboardContext>& context, Page action) {
    return [context, action](const HttpRequest& request) {
        const auto viewer = SessionViewer(*context, request);
        if (!viewer) {
            return Redirect("/login");
        }
        // The token is read from the posted body, so every action must post a urlencoded form that
        // carries the csrf field.
        const FormFields form = ParseForm(request.body);
        // Either refusal is logged with the user and the path and answered with 403, and the
        // action is never called.
        if (ForeignOrigin(request) || !SameToken(FormValue(form, "csrf"), viewer->csrf)) {
            LogError(kLogSource, "Odrzucono żądanie " + request.path + " użytkownika " +
                                     viewer->user + ": brak lub niepoprawny token CSRF");
            return MessagePage(request, *viewer, 403, "Odmowa",
                               "Żądanie odrzucone: brak lub niepoprawny token formularza. "
                               "Otwórz stronę ponownie i powtórz akcję.",
                               "/");
        }
        return action(*context, request, *viewer);
    };
}

HttpResponse Asset(const DashboardAsset& asset) {
    HttpResponse response = HttpResponse::Text(200, std::string(asset.bytes));
    response.contentType =
        asset.name.ends_with(".css") ? "text/css; charset=utf-8" : "text/javascript; charset=utf-8";
    response.headers.emplace_back("Cache-Control", "no-cache");
    return response;
}

}  // namespace

void RegisterDashboard(HttpRoutes& routes) {
    auto context = std::make_shared<DashboardContext>();
    routes.Add("GET", "/", ForViewer(context, OverviewPage));
    routes.Add("GET", "/jobs", ForViewer(context, JobViewPage));
    routes.Add("GET", "/job", ForViewer(context, JobPage));
    routes.Add("GET", "/job/copy", ForViewer(context, CopyDownload));
    routes.Add("GET", "/log", ForViewer(context, LogPage));
    routes.Add("POST", "/jobs/action", ForAction(context, JobAction));
    routes.Add("POST", "/logout", ForAction(context, Logout));
    routes.Add("GET", "/login", [](const HttpRequest& request) { return LoginForm(request); });
    // The login has no session or token yet, so the Origin check is the only cross-site guard on
    // this route.
    routes.Add("POST", "/login", [context](const HttpRequest& request) {
        if (ForeignOrigin(request)) {
            return LoginForm(request, "Żądanie z innej strony odrzucone", 403);
        }
        return Login(*context, request);
    });
    for (const DashboardAsset& asset : DashboardAssets()) {
        // The lambda keeps a reference into the vector DashboardAssets returns, so that vector
        // must outlive the routes.
        routes.Add("GET", "/static/" + std::string(asset.name),
                   [&asset](const HttpRequest&) { return Asset(asset); });
    }
}

}  // namespace zz
