#pragma once
// Prunes the kept copies (DeliveryArchive.h) on a thread of its own: once at
// its start and then once a day, a bounded slice of entries at a time with a
// pause twice as long as the slice took between slices: the pruner has the
// disk at most a third of the time, so that a large archive never holds up
// the jobs delivered meanwhile. Stops within one slice when destroyed.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/records/DeliveryArchive.h"

namespace zz {

class ArchivePruner {
public:
    static constexpr int kSliceFiles = 64;
    static constexpr std::chrono::milliseconds kMinPause{2};
    static constexpr std::chrono::hours kPeriod{24};

    ArchivePruner();  // starts the thread
    ~ArchivePruner();
    ArchivePruner(const ArchivePruner&) = delete;
    ArchivePruner& operator=(const ArchivePruner&) = delete;

    // A prune has finished since the start (tests, benchmarks).
    bool PrunedOnce() const;

private:
    void Run();
    // Between two removals: false once the pruner is to stop.
    bool Slice();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool prunedOnce_ = false;
    int sliceLeft_ = kSliceFiles;
    std::chrono::steady_clock::time_point sliceStart_ = std::chrono::steady_clock::now();
    std::thread thread_;
};

}  // namespace zz
