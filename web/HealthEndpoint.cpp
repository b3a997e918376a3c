/*
 * Builds the /healthz answer. HealthResponse reads one ServerOverview, asks HealthProblem for the
 * first failing check, and writes a small JSON object by hand, quoting text with JsonString. A
 * problem sets "status" to "fail", adds its reason, and makes the HTTP code 503; otherwise the
 * code is 200.
 */
#include "web/HealthEndpoint.h"

#include <cmath>
#include <cstdio>

#include "config/Config.h"

namespace zz {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The checks run in order (database, startup role, oldest job age), and the first one that fails
// is the only reason reported.
std::optional<std::string> HealthProblem(const ServerOverview& overview, int maxAgeMinutes) {
    if (!overview.databaseAnswered) {
        return "Baza danych nie odpowiada: " + overview.databaseError;
    }
    if (overview.facts.role == WorkerRole::Starting) {
        return std::string("Serwer nie rozpoczął jeszcze pracy");
    }
    const std::optional<double> oldest = overview.jobs.oldestWaitingSeconds;
    // The comparison is strict, so a job exactly at the limit passes. With a limit of 5, 330 s
    // exceeds 300 s and is printed truncated as "5" minutes.
    if (oldest && *oldest > maxAgeMinutes * 60.0) {
        return "Zadanie czeka od " + std::to_string(static_cast<long>(*oldest / 60)) +
               " min, dłużej niż " + std::to_string(maxAgeMinutes) + " min";
    }
    return std::nullopt;
}

HttpResponse HealthResponse() {
    const ServerOverview overview = ReadServerOverview();
    const std::optional<std::string> problem =
        HealthProblem(overview, AppConfig().Values().healthmaxage);
    // Any role other than Active or Standby is reported as "starting".
    const char* role = overview.facts.role == WorkerRole::Active    ? "active"
                       : overview.facts.role == WorkerRole::Standby ? "standby"
                                                                    : "starting";
    std::string body = std::string("{\"status\":") + (problem ? "\"fail\"" : "\"ok\"") +
                       ",\"role\":\"" + role +
                       "\",\"holder\":" + JsonString(overview.facts.leaseHolder) +
                       ",\"database\":" + (overview.databaseAnswered ? "true" : "false");
    // The field is left out when no job waits, and the age is rounded to whole seconds, so 239.6
    // becomes 240.
    if (overview.jobs.oldestWaitingSeconds) {
        body += ",\"oldestWaitingSeconds\":" +
                std::to_string(std::lround(*overview.jobs.oldestWaitingSeconds));
    }
    if (problem) {
        body += ",\"reason\":" + JsonString(*problem);
    }
    return HttpResponse::Json(problem ? 503 : 200, body + "}\n");
}

}  // namespace zz
