#pragma once
// Delivery by destination: each generated job waits in the lane of its
// destination, each lane delivers one job at a time in the order the jobs
// were handed in, and at most `lanes` lanes deliver at once, each on a
// thread of its own. The lane to serve next is the one whose first job has
// the lowest number. A slow or failing destination holds up its own lane
// only. At most kWaitingPerLane generated jobs wait in one lane and
// WaitingJobsBound(lanes) in all, so that the temporary folder holds a
// bounded number of working folders.
//
// No delivery starts once the stop flag is set, once a write-back failed, or
// when mayStart (the worker's lease) says no; the deliveries under way end
// with their write-backs first.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/lanes/LaneJob.h"

namespace zz {

class StatusBoard;

inline constexpr std::size_t kWaitingPerLane = 4;
// Generated jobs waiting for delivery in all lanes: room for one lane more
// than deliver at once, so that a new destination's job is ready when a lane
// becomes free.
constexpr std::size_t WaitingJobsBound(int lanes) {
    return kWaitingPerLane * static_cast<std::size_t>(lanes + 1);
}
// Working folders in the temporary folder at most: the jobs waiting, those
// being delivered and the one being generated.
constexpr std::size_t WorkingFoldersBound(int lanes) {
    return WaitingJobsBound(lanes) + static_cast<std::size_t>(lanes) + 1;
}

class DeliveryLanes {
public:
    // Starts `lanes` threads; their database calls watch stop (DeadlineScope).
    DeliveryLanes(int lanes, const std::atomic<bool>& stop, std::function<bool()> mayStart,
                  StatusBoard& board);
    // Halts, then waits for the deliveries under way; the jobs still held end.
    ~DeliveryLanes();
    DeliveryLanes(const DeliveryLanes&) = delete;
    DeliveryLanes& operator=(const DeliveryLanes&) = delete;

    // Room for one more generated job of destination.
    bool Admits(const std::string& destination) const;
    // Queued behind the destination's jobs, whatever the room.
    void Hand(const std::string& destination, std::unique_ptr<LaneJob> job);
    // The numbers of the jobs that wait, are being delivered, or whose
    // write-back failed.
    std::set<int> Held() const;
    // Nothing waits and nothing is being delivered.
    bool Idle() const;
    // A write-back failed, mayStart said no, or Halt was called: no delivery starts.
    bool Halted() const;
    void Halt();

    // Returns once a delivery has ended (or a lane has halted) since the
    // last call, or after timeout.
    void WaitForChange(std::chrono::milliseconds timeout);

    // No more jobs come: waits until the lanes have delivered all they hold,
    // or have halted, calling tick about once a second, and ends the
    // threads. Returns the jobs not delivered and those whose write-back
    // failed, in job order.
    std::vector<std::unique_ptr<LaneJob>> Close(const std::function<void()>& tick);

private:
    struct Lane {
        std::deque<std::unique_ptr<LaneJob>> waiting;
        int delivering = 0;  // the job number under way; 0 for none
    };

    void Serve();
    // Under lock_: the free lane with work whose first job has the lowest number.
    Lane* NextLane();
    // Under lock_.
    void Changed();
    void EndThreads();

    const std::atomic<bool>& stop_;
    const std::function<bool()> mayStart_;
    StatusBoard& board_;
    const std::size_t waitingBound_;

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::map<std::string, Lane> lanes_;
    std::size_t waiting_ = 0;
    std::vector<std::unique_ptr<LaneJob>> unwritten_;  // write-back failed
    bool halted_ = false;
    bool closing_ = false;
    int running_ = 0;  // threads not yet ended
    std::uint64_t changes_ = 0;
    std::uint64_t changesSeen_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace zz
