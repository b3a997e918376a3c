#pragma once
// What the server knows about itself without asking the database: deliveries
// and failures per destination, the time generation and delivery take, the
// last successful delivery, whether this server is the active worker, whether
// the database answered, the generator children started and the open alert
// incidents. Updated by the worker, its lanes and the alerts where they know
// it; read by /metrics, /healthz and the dashboard. Thread-safe.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/facts/JobOutcome.h"

namespace zz {

// Seconds, cumulative as Prometheus reads them.
struct Histogram {
    static constexpr std::array<double, 10> kBounds = {0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30, 60, 300};
    std::array<std::uint64_t, kBounds.size()> buckets{};  // observations <= each bound
    std::uint64_t count = 0;
    double sum = 0;

    void Observe(double seconds);
};

struct DestinationCounts {
    std::uint64_t sent = 0;
    std::uint64_t failed = 0;    // the job ended in ejsError
    std::uint64_t retrying = 0;  // failed, another attempt comes later
};

enum class WorkerRole { Starting, Active, Standby };

struct FactsSnapshot {
    std::map<std::string, DestinationCounts> destinations;
    Histogram generation;
    Histogram delivery;
    std::optional<std::int64_t> lastDelivery;  // Unix seconds of the last job sent
    WorkerRole role = WorkerRole::Starting;
    std::string leaseHolder;                 // the computer running the jobs
    std::optional<bool> databaseReachable;   // none before the first cycle
    std::uint64_t generatorChildren = 0;     // started since the program began
    std::vector<std::string> openIncidents;  // what fails now, as the alerts name it
};

class ServerFacts {
public:
    static ServerFacts& Instance();

    void StepEnded(const JobOutcome& outcome);
    void Role(WorkerRole role, const std::string& leaseHolder);
    void DatabaseAnswered(bool answered);
    void OpenIncidents(std::vector<std::string> incidents);

    FactsSnapshot Take() const;

private:
    ServerFacts() = default;

    mutable std::mutex lock_;
    FactsSnapshot facts_;
};

}  // namespace zz
