#include "db/OperationDeadline.h"

#include <firebird/Interface.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "db/FbStatus.h"
#include "db/TcpProbe.h"

namespace zz {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A host found dead makes further calls to it end at once, not after
// another probe each.
constexpr auto kVerdictFresh = 1s;
constexpr auto kDeadHostAfter = 100ms;
constexpr auto kTick = 100ms;

constexpr auto kDeadLooksDead = 10s;

struct Call {
    Firebird::IAttachment* attachment;
    std::string host;
    Clock::time_point start;
    const std::atomic<bool>* stop;
    std::optional<Clock::time_point> stopSeen;
    bool aborted = false;
};

struct Verdict {
    Clock::time_point at;
    bool alive = true;
};

class Watchdog {
public:
    static Watchdog& Instance() {
        static Watchdog watchdog;
        return watchdog;
    }

    long Arm(Firebird::IAttachment* attachment, const std::string& host,
             const std::atomic<bool>* stop) {
        std::lock_guard guard(lock_);
        const long id = ++lastId_;
        calls_.emplace(id, Call{attachment, host, Clock::now(), stop, std::nullopt});
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Run(); });
        }
        wake_.notify_all();
        return id;
    }

    // Under the lock, so that the watchdog never aborts an attachment its
    // owner has gone on to release.
    void Disarm(long id) {
        std::lock_guard guard(lock_);
        calls_.erase(id);
    }

    bool Aborted(long id) {
        std::lock_guard guard(lock_);
        const auto it = calls_.find(id);
        return it != calls_.end() && it->second.aborted;
    }

    bool LooksDead(const std::string& host) {
        std::lock_guard guard(lock_);
        const auto verdict = verdicts_.find(host);
        return verdict != verdicts_.end() && !verdict->second.alive &&
               Clock::now() - verdict->second.at < kDeadLooksDead;
    }

    unsigned long Aborts() const { return aborts_; }

    ~Watchdog() {
        {
            std::lock_guard guard(lock_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    void Run() {
        std::unique_lock guard(lock_);
        while (!quit_) {
            if (calls_.empty()) {
                wake_.wait(guard);
                continue;
            }
            wake_.wait_for(guard, kTick);
            std::set<std::string> toProbe;
            const auto now = Clock::now();
            for (auto& [id, call] : calls_) {
                if (call.aborted) {
                    continue;
                }
                const auto running = now - call.start;
                const auto verdict = verdicts_.find(call.host);
                const bool fresh =
                    verdict != verdicts_.end() && now - verdict->second.at < kVerdictFresh;
                if (Overdue(call, now) ||
                    (fresh && !verdict->second.alive && running >= kDeadHostAfter)) {
                    Abort(call);
                } else if (running >= DeadlineScope::kLivenessAfter && !fresh) {
                    toProbe.insert(call.host);
                }
            }
            if (toProbe.empty()) {
                continue;
            }
            guard.unlock();
            std::map<std::string, bool> found;
            for (const std::string& host : toProbe) {
                found[host] = ProbeDatabaseHost(host);
            }
            guard.lock();
            for (const auto& [host, alive] : found) {
                verdicts_[host] = {Clock::now(), alive};
            }
            wake_.notify_all();  // a dead host is acted on at the next tick
        }
    }

    static bool Overdue(Call& call, Clock::time_point now) {
        if (now - call.start >= DeadlineScope::kDeadline) {
            return true;
        }
        if (call.stop == nullptr || !call.stop->load()) {
            return false;
        }
        if (!call.stopSeen) {
            call.stopSeen = now;
        }
        return now >= std::max(call.start, *call.stopSeen) + DeadlineScope::kStopGrace;
    }

    void Abort(Call& call) {
        DeadlineScope::Abort(call.attachment);
        call.aborted = true;
        ++aborts_;
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::map<long, Call> calls_;
    std::map<std::string, Verdict> verdicts_;
    long lastId_ = 0;
    bool quit_ = false;
    std::atomic<unsigned long> aborts_{0};
    std::thread thread_;
};

thread_local int t_depth = 0;
thread_local const std::atomic<bool>* t_stop = nullptr;

}  // namespace

DeadlineScope::DeadlineScope(Firebird::IAttachment* attachment, const std::string& host) {
    if (t_depth == 0 && attachment != nullptr) {
        ++t_depth;
        id_ = Watchdog::Instance().Arm(attachment, host, t_stop);
    }
}

DeadlineScope::~DeadlineScope() {
    if (id_ != 0) {
        --t_depth;
        Watchdog::Instance().Disarm(id_);
    }
}

bool DeadlineScope::Aborted() const {
    return id_ != 0 && Watchdog::Instance().Aborted(id_);
}

DeadlineScope::StopFlag::StopFlag(const std::atomic<bool>& flag) : previous_(t_stop) {
    t_stop = &flag;
}

DeadlineScope::StopFlag::~StopFlag() {
    t_stop = previous_;
}

bool DeadlineScope::HostLooksDead(const std::string& host) {
    return Watchdog::Instance().LooksDead(host);
}

void DeadlineScope::Abort(Firebird::IAttachment* attachment) {
    FbStatus status;
    attachment->cancelOperation(status.get(), fb_cancel_abort);
}

unsigned long DeadlineScope::AbortCount() {
    return Watchdog::Instance().Aborts();
}

std::string HostOfDatabaseName(const std::string& databaseName) {
    const std::size_t colon = databaseName.find(':');
    return colon == std::string::npos ? std::string() : databaseName.substr(0, colon);
}

}  // namespace zz
