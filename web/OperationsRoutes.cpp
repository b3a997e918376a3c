/*
 * Registers the health and metrics answers as exact GET routes; neither reads the request.
 */
#include "web/OperationsRoutes.h"

#include "web/HealthEndpoint.h"
#include "web/MetricsEndpoint.h"

namespace zz {

void AddOperationsRoutes(HttpRoutes& routes) {
    routes.Add("GET", "/healthz", [](const HttpRequest&) { return HealthResponse(); });
    routes.Add("GET", "/metrics", [](const HttpRequest&) { return MetricsResponse(); });
}

}  // namespace zz
