// The event log's recent rows, newest first, as the server logged them.
#include "web/dashboard/DashboardContext.h"
#include "web/dashboard/Html.h"

namespace zz {

// Each row's class takes the message's kind. Stamp and text go through Html.
std::string LogRowsHtml(const std::vector<LogMessage>& messages) {
    if (messages.empty()) {
        // Never returns an empty string, so a page passing these rows as its live part always gets
        // polling.
        return "<p class=\"empty\">Brak wierszy logu</p>";
    }
    std::string html = "<ol class=\"log\">";
    for (const LogMessage& message : messages) {
        html += std::string("<li class=\"kind-") + message.kind + "\"><time>" +
                Html(message.stamp) + "</time> " + Html(message.text) + "</li>";
    }
    return html + "</ol>";
}

HttpResponse LogPage(DashboardContext& context, const HttpRequest& request, const Viewer& viewer) {
    // Asks for the newest 200 stored messages, which come back newest first.
    return PageResponse(request, viewer, "Log", "log",
                        "<p class=\"note\">Ostatnie zdarzenia od uruchomienia serwera, "
                        "najnowsze na górze.</p>",
                        LogRowsHtml(context.log.Newest(200)));
}

}  // namespace zz
