#pragma once
// The jobs a cycle has still to generate, each with its destination. They
// are taken one at a time, the lowest job number first among the
// destinations whose lane has room: a destination that delivers slowly holds
// up the generation of its own jobs only, and each destination's jobs are
// generated, and so delivered, in job order.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace zz {

class GenerationQueue {
public:
    struct Entry {
        int jobId = 0;
        std::string destination;
    };

    // A job already in the queue keeps its place.
    void Add(int jobId, const std::string& destination);
    bool Holds(int jobId) const { return jobs_.contains(jobId); }
    bool Empty() const { return jobs_.empty(); }
    std::size_t Size() const { return jobs_.size(); }

    // Takes the lowest-numbered job among the destinations that admits
    // accepts; none when there is no such job.
    std::optional<Entry> Take(const std::function<bool(const std::string&)>& admits);

private:
    std::map<std::string, std::set<int>> byDestination_;
    std::set<int> jobs_;
};

}  // namespace zz
