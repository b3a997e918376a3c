/*
 * Keeps the jobs to generate in two sets: one set of job numbers per destination, for ordering,
 * and one set of all numbers, to reject duplicates. Take looks at each destination's lowest
 * number.
 */
#include "engine/lanes/GenerationQueue.h"

namespace zz {

void GenerationQueue::Add(int jobId, const std::string& destination) {
    // A duplicate number is ignored even with another destination; the job keeps its first one.
    if (jobs_.insert(jobId).second) {
        byDestination_[destination].insert(jobId);
    }
}

std::optional<GenerationQueue::Entry> GenerationQueue::Take(
    const std::function<bool(const std::string&)>& admits) {
    auto best = byDestination_.end();
    for (auto it = byDestination_.begin(); it != byDestination_.end(); ++it) {
        // admits is asked only about destinations whose first job would beat the current best.
        if ((best == byDestination_.end() || *it->second.begin() < *best->second.begin()) &&
            admits(it->first)) {
            best = it;
        }
    }
    if (best == byDestination_.end()) {
        return std::nullopt;
    }
    Entry entry{*best->second.begin(), best->first};
    best->second.erase(best->second.begin());
    if (best->second.empty()) {
        // Empty sets are erased, so begin() of every remaining set is valid in Take.
        byDestination_.erase(best);
    }
    jobs_.erase(entry.jobId);
    return entry;
}

}  // namespace zz
