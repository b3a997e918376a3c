/*
 * Keeps the server's self-knowledge in one process-wide instance behind one mutex. StepEnded feeds
 * the histograms and the per-destination counters. The other setters overwrite the role, the
 * database and the incident fields. Take copies the whole state and adds the generator child
 * count.
 */
#include "engine/facts/ServerFacts.h"

#include <chrono>

#include "generators/GeneratorChildren.h"

namespace zz {

void Histogram::Observe(double seconds) {
    for (std::size_t n = 0; n < kBounds.size(); ++n) {
        // Each bucket whose bound covers the value is counted. With 0.3 s, the eight buckets from
        // 0.5 up to 300 grow. A value above 300 grows only count and sum.
        if (seconds <= kBounds[n]) {
            ++buckets[n];
        }
    }
    ++count;
    sum += seconds;
}

ServerFacts& ServerFacts::Instance() {
    static ServerFacts facts;
    return facts;
}

void ServerFacts::StepEnded(const JobOutcome& outcome) {
    std::lock_guard guard(lock_);
    if (outcome.step == JobStep::Generation) {
        facts_.generation.Observe(outcome.seconds);
    } else if (outcome.step == JobStep::Delivery && !outcome.lostDatabase) {
        facts_.delivery.Observe(outcome.seconds);
        // operator[] creates zeroed counters the first time a destination is seen.
        DestinationCounts& counts = facts_.destinations[outcome.destination];
        if (outcome.ok) {
            ++counts.sent;
            // Only a successful delivery moves the time stamp, stored in Unix seconds.
            facts_.lastDelivery = std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
        } else if (outcome.retrying) {
            ++counts.retrying;
        } else {
            ++counts.failed;
        }
    }
}

void ServerFacts::Role(WorkerRole role, const std::string& leaseHolder) {
    std::lock_guard guard(lock_);
    facts_.role = role;
    facts_.leaseHolder = leaseHolder;
}

void ServerFacts::DatabaseAnswered(bool answered) {
    std::lock_guard guard(lock_);
    facts_.databaseReachable = answered;
}

void ServerFacts::OpenIncidents(std::vector<std::string> incidents) {
    std::lock_guard guard(lock_);
    facts_.openIncidents = std::move(incidents);
}

FactsSnapshot ServerFacts::Take() const {
    std::lock_guard guard(lock_);
    FactsSnapshot copy = facts_;
    // The child count is read fresh on each Take rather than kept in facts_.
    copy.generatorChildren = GeneratorChildrenStarted();
    return copy;
}

}  // namespace zz
