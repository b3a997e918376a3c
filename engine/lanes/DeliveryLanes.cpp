/*
 * Runs the delivery lanes: one mutex, lock_, guards the lanes, their counters and the flags. Hand
 * queues a job and wakes the threads. Each Serve thread picks a lane with NextLane, marks it busy,
 * and delivers with the lock released. Every ended delivery or halt calls Changed, which is what
 * WaitForChange and Close watch. Close lets the threads drain, joins them, and returns the jobs
 * left over.
 */
#include "engine/lanes/DeliveryLanes.h"

#include <algorithm>

#include "db/OperationDeadline.h"
#include "engine/lanes/StatusBoard.h"

namespace zz {

namespace {

// How often an idle lane thread looks at the stop flag, which nobody notifies.
constexpr std::chrono::milliseconds kStopCheck{100};

}  // namespace

DeliveryLanes::DeliveryLanes(int lanes, const std::atomic<bool>& stop,
                             std::function<bool()> mayStart, StatusBoard& board)
    : stop_(stop),
      mayStart_(std::move(mayStart)),
      board_(board),
      waitingBound_(WaitingJobsBound(lanes)) {
    // The lock is held while the threads start, so none can run Serve and lower running_ before
    // all are counted.
    std::lock_guard guard(lock_);
    for (int n = 0; n < lanes; ++n) {
        threads_.emplace_back([this] { Serve(); });
        ++running_;
    }
}

DeliveryLanes::~DeliveryLanes() {
    Halt();
    EndThreads();
}

bool DeliveryLanes::Admits(const std::string& destination) const {
    std::lock_guard guard(lock_);
    // The bound over all lanes is checked first. For example, with 2 lanes, 4 * 3 = 12 jobs may
    // wait.
    if (waiting_ >= waitingBound_) {
        return false;
    }
    const auto lane = lanes_.find(destination);
    // A destination without a lane yet has room.
    return lane == lanes_.end() || lane->second.waiting.size() < kWaitingPerLane;
}

void DeliveryLanes::Hand(const std::string& destination, std::unique_ptr<LaneJob> job) {
    std::lock_guard guard(lock_);
    // No bound is checked here; operator[] creates the lane on its first job.
    lanes_[destination].waiting.push_back(std::move(job));
    ++waiting_;
    changed_.notify_all();
}

std::set<int> DeliveryLanes::Held() const {
    std::lock_guard guard(lock_);
    std::set<int> held;
    for (const auto& [destination, lane] : lanes_) {
        // 0 marks a free lane, so it is not added as a job number.
        if (lane.delivering != 0) {
            held.insert(lane.delivering);
        }
        for (const auto& job : lane.waiting) {
            held.insert(job->JobId());
        }
    }
    // Jobs whose write-back failed still count as held until Close hands them back.
    for (const auto& job : unwritten_) {
        held.insert(job->JobId());
    }
    return held;
}

bool DeliveryLanes::Idle() const {
    std::lock_guard guard(lock_);
    return waiting_ == 0 && std::none_of(lanes_.begin(), lanes_.end(), [](const auto& lane) {
               return lane.second.delivering != 0;
           });
}

bool DeliveryLanes::Halted() const {
    std::lock_guard guard(lock_);
    return halted_;
}

void DeliveryLanes::Halt() {
    std::lock_guard guard(lock_);
    halted_ = true;
    Changed();
}

void DeliveryLanes::Changed() {
    // A counter rather than a flag, so WaitForChange can tell whether anything happened since it
    // last returned.
    ++changes_;
    changed_.notify_all();
}

void DeliveryLanes::WaitForChange(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, timeout, [this] { return changes_ != changesSeen_; });
    // Recorded even after a timeout, so the next call waits only for later changes.
    changesSeen_ = changes_;
}

DeliveryLanes::Lane* DeliveryLanes::NextLane() {
    Lane* next = nullptr;
    for (auto& [destination, lane] : lanes_) {
        // Busy lanes are skipped, which keeps one delivery per lane. If lane A's first job is 15
        // and lane B's is 12, B is chosen.
        if (lane.delivering == 0 && !lane.waiting.empty() &&
            (next == nullptr || lane.waiting.front()->JobId() < next->waiting.front()->JobId())) {
            next = &lane;
        }
    }
    return next;
}

void DeliveryLanes::Serve() {
    // Database calls of the write-backs end soon after a stop, as the worker's do.
    const DeadlineScope::StopFlag stopFlag(stop_);
    std::unique_lock guard(lock_);
    // On stop or halt, waiting jobs stay in their lanes for Close to return.
    while (!stop_ && !halted_) {
        Lane* lane = NextLane();
        if (lane == nullptr) {
            // A thread ends on its own only when closing and nothing waits; otherwise it polls,
            // because nothing notifies the stop flag.
            if (closing_ && waiting_ == 0) {
                break;
            }
            changed_.wait_for(guard, kStopCheck);
            continue;
        }
        // mayStart runs under lock_; a refusal halts every lane, not just this one.
        if (!mayStart_()) {
            halted_ = true;
            Changed();
            break;
        }
        std::unique_ptr<LaneJob> job = std::move(lane->waiting.front());
        lane->waiting.pop_front();
        --waiting_;
        const int jobId = job->JobId();
        // The lane is marked busy before unlocking, so no other thread takes it. The Lane pointer
        // stays valid because map nodes don't move and lanes are never erased here.
        lane->delivering = jobId;
        guard.unlock();

        board_.DeliveryBegins(jobId);
        const bool written = job->Deliver();
        board_.DeliveryEnds(jobId);
        if (written) {
            // Destroyed before relocking, so the job's destructor runs without lock_.
            job.reset();  // the job ends here, outside the lock
        }

        guard.lock();
        lane->delivering = 0;
        if (!written) {
            unwritten_.push_back(std::move(job));
            // One failed write-back halts all lanes; the job is kept for Close.
            halted_ = true;
        }
        Changed();
    }
    // Changed wakes Close, which waits for running_ to reach 0.
    --running_;
    Changed();
}

std::vector<std::unique_ptr<LaneJob>> DeliveryLanes::Close(const std::function<void()>& tick) {
    std::unique_lock guard(lock_);
    closing_ = true;
    changed_.notify_all();
    // Waits in one-second slices and calls tick unlocked between them.
    while (!changed_.wait_for(guard, std::chrono::seconds(1), [this] { return running_ == 0; })) {
        guard.unlock();
        tick();
        guard.lock();
    }
    guard.unlock();
    // Joined with the lock released, because threads still ending need lock_ for their last steps.
    EndThreads();
    guard.lock();
    std::vector<std::unique_ptr<LaneJob>> left = std::move(unwritten_);
    unwritten_.clear();
    for (auto& [destination, lane] : lanes_) {
        for (auto& job : lane.waiting) {
            left.push_back(std::move(job));
        }
        lane.waiting.clear();
    }
    waiting_ = 0;
    // Waiting and unwritten jobs are merged and returned by job number.
    std::sort(left.begin(), left.end(),
              [](const auto& a, const auto& b) { return a->JobId() < b->JobId(); });
    return left;
}

void DeliveryLanes::EndThreads() {
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

}  // namespace zz
