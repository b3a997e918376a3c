#pragma once
// Everything an operator's page or monitor shows at a glance: jobs per state
// and the oldest waiting job from the database, and what the server knows of
// itself (ServerFacts): deliveries per destination, the last delivery, active
// or standby and who holds the lease, open alert incidents. For /metrics,
// /healthz and the dashboard alike.
#include <chrono>
#include <optional>
#include <string>

#include "engine/JobOverview.h"
#include "engine/facts/ServerFacts.h"

namespace zz {

struct ServerOverview {
    FactsSnapshot facts;
    // Whether the statement for jobs got an answer this time; the jobs are
    // empty when not, and databaseError says why.
    bool databaseAnswered = false;
    std::string databaseError;
    JobOverview jobs;
};

// One statement on an attachment of its own at most; a result younger than
// maxAge is given again without one, so that any number of callers cost the
// database at most one statement per maxAge. Callers wait for each other,
// never for the worker. Never throws.
ServerOverview ReadServerOverview(
    std::chrono::milliseconds maxAge = std::chrono::milliseconds(1000));

}  // namespace zz
