/*
 * Runs one process-wide watchdog thread that follows the outermost database call of each thread,
 * as armed by a DeadlineScope, and aborts that call's attachment. It does so when the call is
 * overdue, when its thread's stop flag has been set longer than the grace, or when its host was
 * recently probed dead. A scope arms a Call under the watchdog mutex and disarms it in its
 * destructor. While calls exist, the thread wakes each tick and scans them under that lock, and it
 * probes hosts only with the lock released, so Arm and Disarm never wait on the network. Probe
 * verdicts live in the shared TcpProbe table, and two thread-locals decide which scope arms and
 * which stop flag it watches.
 */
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
constexpr std::chrono::milliseconds kVerdictFresh = 1s;
// A call on a host already known dead still gets this long before it is aborted: a call armed just
// after a dead verdict is aborted on the first tick after it has run 100 ms.
constexpr auto kDeadHostAfter = 100ms;
constexpr auto kTick = 100ms;

// Window used by HostLooksDead, wider than kVerdictFresh: a dead verdict up to ten seconds old
// counts there, while the watchdog trusts only one younger than a second.
constexpr std::chrono::milliseconds kDeadLooksDead = 10s;

// One armed call: the attachment to abort, the host to probe, when it was armed, the thread's stop
// flag (possibly null), when the watchdog first saw that flag set, and whether it was already
// aborted, so each call is aborted at most once.
struct Call {
    Firebird::IAttachment* attachment;
    std::string host;
    Clock::time_point start;
    const std::atomic<bool>* stop;
    std::optional<Clock::time_point> stopSeen;
    bool aborted = false;
};

class Watchdog {
public:
    // Created on first use; the thread starts only with the first Arm, and the destructor at
    // program exit stops and joins it.
    static Watchdog& Instance() {
        static Watchdog watchdog;
        return watchdog;
    }

    // Ids start at 1, so DeadlineScope can use 0 for "not armed". The notify wakes a Run that
    // sleeps on an empty map, so the new call starts being ticked.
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

    // Once Disarm has erased the entry this answers false, so it must be asked while the scope
    // still lives.
    bool Aborted(long id) {
        std::lock_guard guard(lock_);
        const auto it = calls_.find(id);
        return it != calls_.end() && it->second.aborted;
    }

    // Atomic, so it is read without the lock.
    unsigned long Aborts() const { return aborts_; }

    ~Watchdog() {
        {
            std::lock_guard guard(lock_);
            // Set under the lock, so Run cannot miss it between checking quit_ and starting to
            // wait.
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    // Holds the lock except while probing. Each pass either aborts a call or collects its host,
    // and a host shared by many calls is probed once per pass.
    void Run() {
        std::unique_lock guard(lock_);
        while (!quit_) {
            if (calls_.empty()) {
                wake_.wait(guard);
                continue;
            }
            // May return early on a notify or spuriously; every decision uses measured durations,
            // so an early pass only checks sooner.
            wake_.wait_for(guard, kTick);
            std::set<std::string> toProbe;
            const auto now = Clock::now();
            for (auto& [id, call] : calls_) {
                if (call.aborted) {
                    continue;
                }
                const auto running = now - call.start;
                // A host that failed a probe a moment ago (this watchdog's or
                // an attach's) is not asked again.
                const bool dead = DatabaseHostFoundDead(call.host, kVerdictFresh);
                // Example: with a stop flag seen at 5 s and no dead host, the call is aborted on
                // the first tick at or after 6 s.
                if (Overdue(call, now) || (dead && running >= kDeadHostAfter)) {
                    Abort(call);
                } else if (running >= DeadlineScope::kLivenessAfter && !dead &&
                           Clock::now() - lastProbe_[call.host] >= kVerdictFresh) {
                    // A call gets a probe once it has run 300 ms, while its host is not already
                    // known dead and was not probed by this watchdog within the last second;
                    // operator[] inserts a default time point for a host not seen before.
                    toProbe.insert(call.host);
                }
            }
            if (toProbe.empty()) {
                continue;
            }
            // A probe can take up to the probe timeout per host, so the lock is dropped to keep
            // Arm, Disarm and Aborted responsive; only the copied host names are used meanwhile,
            // since calls may be disarmed.
            guard.unlock();
            for (const std::string& host : toProbe) {
                // The verdict goes into the shared table, where the next pass's
                // DatabaseHostFoundDead sees a failure and aborts the host's calls.
                ProbeDatabaseHost(host);
            }
            guard.lock();
            for (const std::string& host : toProbe) {
                // Stamped after the probe ends, so the next probe of the same host starts at least
                // kVerdictFresh later.
                lastProbe_[host] = Clock::now();
            }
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
            // The first sighting is kept: if the flag is cleared the call is not overdue, and
            // setting it again counts from this first moment.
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
    std::map<std::string, Clock::time_point> lastProbe_;
    long lastId_ = 0;
    bool quit_ = false;
    std::atomic<unsigned long> aborts_{0};
    std::thread thread_;
};

// Only the outermost scope of a thread arms; inner scopes see a depth of 1 and do nothing.
thread_local int t_depth = 0;
// Points to the flag of the innermost live StopFlag; Arm captures the pointer at the moment the
// scope is created.
thread_local const std::atomic<bool>* t_stop = nullptr;

}  // namespace

DeadlineScope::DeadlineScope(Firebird::IAttachment* attachment, const std::string& host) {
    // When the scope is not armed, id_ stays 0, and the destructor then leaves t_depth alone, so a
    // skipped scope never unbalances the count.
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

// StopFlags nest: each saves the previous pointer and restores it on destruction, so they must end
// in reverse order of creation.
DeadlineScope::StopFlag::StopFlag(const std::atomic<bool>& flag) : previous_(t_stop) {
    t_stop = &flag;
}

DeadlineScope::StopFlag::~StopFlag() {
    t_stop = previous_;
}

bool DeadlineScope::HostLooksDead(const std::string& host) {
    return DatabaseHostFoundDead(host, kDeadLooksDead);
}

void DeadlineScope::Abort(Firebird::IAttachment* attachment) {
    FbStatus status;
    attachment->cancelOperation(status.get(), fb_cancel_abort);
}

unsigned long DeadlineScope::AbortCount() {
    return Watchdog::Instance().Aborts();
}

// The text before the first colon, or "" without one, which makes ProbeTcp fail at once. Example:
// "db1:/data/main.fdb" gives "db1".
std::string HostOfDatabaseName(const std::string& databaseName) {
    const std::size_t colon = databaseName.find(':');
    return colon == std::string::npos ? std::string() : databaseName.substr(0, colon);
}

}  // namespace zz
