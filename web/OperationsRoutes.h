#pragma once
// The operators' routes of the HTTP surface: GET /healthz and GET /metrics.
#include "web/HttpRoutes.h"

namespace zz {

void AddOperationsRoutes(HttpRoutes& routes);

}  // namespace zz
