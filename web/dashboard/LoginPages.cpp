// Logging in and out of the dashboard.
#include "base/EventLog.h"
#include "config/Config.h"
#include "config/WebUsers.h"
#include "web/dashboard/DashboardContext.h"
#include "web/dashboard/Html.h"

namespace zz {
namespace {

// A hash to check against when the name is unknown, so that the answer
// takes as long as for a known name and does not tell which names exist.
const std::string& StandInHash() {
    static const std::string hash = HashWebPassword(RandomToken());
    return hash;
}

// The name as typed, for the log: only when it could be a user's name.
std::string LoggedName(const std::string& name) {
    return WebUserNameProblem(name) ? "(niepoprawna nazwa)" : name;
}

std::string CookieAttributes(const HttpRequest& request) {
    return std::string("; Path=/; HttpOnly; SameSite=Strict") + (request.secure ? "; Secure" : "");
}

}  // namespace

HttpResponse LoginForm(const HttpRequest&, const std::string& message, int status) {
    std::string body =
        "<!DOCTYPE html>\n<html lang=\"pl\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Logowanie – ZavuzaDa</title>"
        "<link rel=\"stylesheet\" href=\"/static/dashboard.css\"></head>\n"
        "<body class=\"login\"><main><h1>ZavuzaDa</h1>";
    if (!message.empty()) {
        body += "<p class=\"error\" role=\"alert\">" + Html(message) + "</p>";
    }
    body +=
        "<form method=\"post\" action=\"/login\">"
        "<label>Użytkownik <input name=\"user\" autocomplete=\"username\" required "
        "autofocus></label>"
        "<label>Hasło <input name=\"password\" type=\"password\" "
        "autocomplete=\"current-password\" required></label>"
        "<button type=\"submit\">Zaloguj</button></form></main></body></html>\n";
    return HtmlResponse(status, body);
}

HttpResponse Login(DashboardContext& context, const HttpRequest& request) {
    const FormFields form = ParseForm(request.body);
    // Long enough for every valid name; the throttle keeps no longer texts.
    const std::string user = FormValue(form, "user").substr(0, 64);
    const std::string password = FormValue(form, "password");

    const auto wait = context.throttle.Wait(user, request.peer);
    if (wait.count() > 0) {
        LogError(kLogSource, "Odrzucono logowanie użytkownika " + LoggedName(user) + " z adresu " +
                                 request.peer + ": zbyt wiele nieudanych prób");
        HttpResponse refused =
            LoginForm(request,
                      "Zbyt wiele nieudanych prób logowania; spróbuj ponownie za " +
                          std::to_string(wait.count()) + " s",
                      429);
        refused.headers.emplace_back("Retry-After", std::to_string(wait.count()));
        return refused;
    }
    const ConfigValues config = AppConfig().Values();
    const auto found = config.webusers.find(user);
    const bool known = found != config.webusers.end();
    const bool valid = VerifyWebPassword(known ? found->second : StandInHash(), password) && known;
    if (!valid) {
        context.throttle.Failed(user, request.peer);
        LogError(kLogSource, "Nieudane logowanie użytkownika " + LoggedName(user) + " z adresu " +
                                 request.peer);
        return LoginForm(request, "Nieprawidłowy użytkownik lub hasło", 401);
    }
    context.throttle.Succeeded(user);
    // A new token at every login: one planted before cannot be taken over.
    const std::string token = context.sessions.Create(user);
    AddLog("Panel WWW: zalogowano użytkownika " + user + " z adresu " + request.peer, 'L');
    HttpResponse response = Redirect("/");
    response.headers.emplace_back(
        "Set-Cookie", std::string(kSessionCookie) + "=" + token + CookieAttributes(request));
    return response;
}

HttpResponse Logout(DashboardContext& context, const HttpRequest& request, const Viewer& viewer) {
    context.sessions.End(viewer.token);
    AddLog("Panel WWW: wylogowano użytkownika " + viewer.user, 'L');
    HttpResponse response = Redirect("/login");
    response.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=" +
                                                    CookieAttributes(request) + "; Max-Age=0");
    return response;
}

}  // namespace zz
