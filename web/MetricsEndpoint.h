#pragma once
// /metrics in the Prometheus text format (version 0.0.4): jobs per state, the
// age of the oldest waiting job, deliveries per destination and result,
// generation and delivery times, the last delivery, active or standby, the
// database, generator children, open incidents and the build.
#include <string>

#include "engine/ServerOverview.h"
#include "web/HttpMessage.h"

namespace zz {

std::string MetricsText(const ServerOverview& overview);
HttpResponse MetricsResponse();

}  // namespace zz
