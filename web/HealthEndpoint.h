#pragma once
// /healthz: 200 and a short JSON while the server is the active worker (or a
// standby that sees a live one), the database answers and no job has waited
// longer than `healthmaxage` minutes; 503 with the reason otherwise.
#include <optional>
#include <string>

#include "engine/ServerOverview.h"
#include "web/HttpMessage.h"

namespace zz {

// Why the server is not healthy; none when it is.
std::optional<std::string> HealthProblem(const ServerOverview& overview, int maxAgeMinutes);

HttpResponse HealthResponse();

// text as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace zz
