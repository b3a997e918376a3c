// The frame every page shares: head, navigation, security headers.
#include <exception>

#include "engine/JobViews.h"
#include "web/dashboard/DashboardContext.h"
#include "web/dashboard/Html.h"

namespace zz {
namespace {

// Nothing but the program's own files: no inline script or style, no
// framing by other sites, forms only to this server.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

// The stylesheet and deferred script load from /static, which the policy's 'self' sources allow.
std::string Head(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"pl\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           Html(title) +
           " – ZavuzaDa</title>"
           "<link rel=\"stylesheet\" href=\"/static/dashboard.css\">"
           "<script src=\"/static/dashboard.js\" defer></script></head>\n";
}

std::string Navigation(const Viewer& viewer, const std::string& current) {
    auto entry = [&current](const std::string& name, const std::string& href,
                            const std::string& caption) {
        // Marks only the entry whose name equals current. MessagePage passes "", so none is marked
        // there.
        return "<a href=\"" + Html(href) + "\"" +
               (name == current ? " class=\"current\" aria-current=\"page\"" : "") + ">" +
               Html(caption) + "</a>";
    };
    std::string nav = "<header><a class=\"brand\" href=\"/\">ZavuzaDa</a><nav>" +
                      entry("overview", "/", "Przegląd");
    // One link per job view, named by its state text, which is also the value ViewState accepts
    // back.
    for (const JobView& view : JobViews()) {
        const std::string state = JobStateText(view.state);
        nav += entry(state, "/jobs?state=" + state, view.caption);
    }
    nav += entry("log", "/log", "Log") + "</nav>";
    // Logout is a POST carrying the session's CSRF field, like other actions.
    nav += "<form class=\"logout\" method=\"post\" action=\"/logout\">" + CsrfField(viewer) +
           "<span>" + Html(viewer.user) + "</span><button type=\"submit\">Wyloguj</button></form>";
    return nav + "</header>\n";
}

}  // namespace

// Accepts only state texts that have a view. Any other text, including an empty one, gives
// nullopt.
std::optional<JobState> ViewState(const std::string& text) {
    for (const JobView& view : JobViews()) {
        if (JobStateText(view.state) == text) {
            return view.state;
        }
    }
    return std::nullopt;
}

HttpResponse HtmlResponse(int status, std::string body) {
    HttpResponse response = HttpResponse::Text(status, std::move(body));
    response.contentType = "text/html; charset=utf-8";
    // Every HTML response gets these headers, redirects and live fragments included.
    response.headers.emplace_back("Content-Security-Policy", kPolicy);
    response.headers.emplace_back("X-Frame-Options", "DENY");
    response.headers.emplace_back("Referrer-Policy", "same-origin");
    return response;
}

HttpResponse Redirect(const std::string& location) {
    // A 303 makes the browser follow with a GET, so reloading after a form post does not resend
    // it.
    HttpResponse response = HtmlResponse(303, "");
    response.headers.emplace_back("Location", location);
    return response;
}

std::string DatabasePart(DashboardContext& context,
                         const std::function<std::string(TDbAdapter&)>& build) {
    const auto adapter = context.database.Open();
    // With no connection the part shows an error paragraph instead of failing the whole page.
    if (!adapter) {
        return "<p class=\"error\">Baza danych: BRAK POŁĄCZENIA</p>";
    }
    try {
        // Exceptions from build become an error paragraph showing their message, so one failing
        // query leaves the rest of the page intact.
        return build(*adapter);
    } catch (const std::exception& e) {
        return "<p class=\"error\">" + Html(e.what()) + "</p>";
    }
}

std::string SharedPart::Get(const std::function<std::string()>& build) {
    // Built under the lock: the others wait for it instead of asking too.
    std::lock_guard guard(lock_);
    const auto now = std::chrono::steady_clock::now();
    // The first call always builds. After that, calls within maxAge_ of the last build get the
    // stored HTML. A slow build holds the lock, so concurrent callers of the same part wait for
    // it.
    if (!built_ || now - builtAt_ >= maxAge_) {
        html_ = build();
        builtAt_ = now;
        built_ = true;
    }
    return html_;
}

std::string CsrfField(const Viewer& viewer) {
    return "<input type=\"hidden\" name=\"csrf\" value=\"" + Html(viewer.csrf) + "\">";
}

std::string FlashHtml(DashboardContext& context, const Viewer& viewer) {
    // Taking the flash empties it, so it shows on one page only. A second call for the same
    // request returns nothing.
    const std::string flash = context.sessions.TakeFlash(viewer.token);
    return flash.empty() ? "" : "<p class=\"flash\" role=\"status\">" + Html(flash) + "</p>";
}

HttpResponse PageResponse(const HttpRequest& request, const Viewer& viewer,
                          const std::string& title, const std::string& current,
                          const std::string& head, const std::string& live, int refreshSeconds) {
    // Polling requests carrying this header get only the live fragment, without head or
    // navigation.
    if (request.Header("x-dashboard-live") == "1") {
        return HtmlResponse(200, live);
    }
    return HtmlResponse(
        200,
        Head(title) + "<body>" + Navigation(viewer, current) + "<main><h1>" + Html(title) +
            "</h1>" + head + "<div id=\"live\" aria-live=\"polite\"" +
            (live.empty() ? "" : " data-poll=\"" + std::to_string(refreshSeconds * 1000) + "\"") +
            ">" + live + "</div></main></body></html>\n");
}

HttpResponse MessagePage(const HttpRequest& request, const Viewer& viewer, int status,
                         const std::string& title, const std::string& text,
                         const std::string& back) {
    HttpResponse response = PageResponse(request, viewer, title, "",
                                         "<p class=\"message\">" + Html(text) +
                                             "</p><p><a href=\"" + Html(back) + "\">Powrót</a></p>",
                                         "");
    // PageResponse always answers 200, so the wanted status is set afterwards.
    response.status = status;
    return response;
}

}  // namespace zz
