/*
 * Runs the pruning on its own thread. Run calls PruneArchive with Slice as the callback between
 * removals, then sleeps for kPeriod. Slice paces the work and reports a stop. The destructor sets
 * stop_ under lock_ and notifies, which ends either wait.
 */
#include "engine/records/ArchivePruner.h"

#include <algorithm>

#include "base/EventLog.h"
#include "config/Config.h"

namespace zz {

ArchivePruner::ArchivePruner() : thread_([this] { Run(); }) {}

ArchivePruner::~ArchivePruner() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool ArchivePruner::PrunedOnce() const {
    std::lock_guard guard(lock_);
    return prunedOnce_;
}

bool ArchivePruner::Slice() {
    std::unique_lock guard(lock_);
    // Every kSliceFiles calls, it pauses for twice the slice's time, at least kMinPause. A slice
    // of 30 ms gives a 60 ms pause.
    if (--sliceLeft_ <= 0) {
        const auto took = std::chrono::steady_clock::now() - sliceStart_;
        wake_.wait_for(guard, std::max<std::chrono::steady_clock::duration>(2 * took, kMinPause),
                       [this] { return stop_; });
        sliceLeft_ = kSliceFiles;
        sliceStart_ = std::chrono::steady_clock::now();
    }
    // false ends the current prune early.
    return !stop_;
}

void ArchivePruner::Run() {
    std::unique_lock guard(lock_);
    while (!stop_) {
        sliceStart_ = std::chrono::steady_clock::now();
        // Unlocked during the prune, so Slice can lock and the destructor can set stop_.
        guard.unlock();
        // archivedays is read again on each round, so a changed setting applies at the next prune.
        const int days = AppConfig().Values().archivedays;
        const PruneResult result = PruneArchive(days, [this] { return Slice(); });
        if (result.removedFiles > 0) {
            AddLog("Usunięto " + std::to_string(result.removedFiles) +
                       " zachowanych kopii wysłanych plików starszych niż " + std::to_string(days) +
                       " dni (" + std::to_string(result.removedBytes) + " B)",
                   'L');
        }
        guard.lock();
        // Only a finished prune sets it, and once set it stays set.
        prunedOnce_ = prunedOnce_ || result.finished;
        wake_.wait_for(guard, kPeriod, [this] { return stop_; });
    }
}

}  // namespace zz
