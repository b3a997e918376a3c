#pragma once
// Every call that waits on the database server runs under a deadline, so that
// a link that stops answering (packets dropped, not refused) fails the call
// within about a second instead of after TCP's quarter of an hour. A watchdog
// thread probes the server's host when a call takes longer than kLivenessAfter
// and aborts the call's attachment (fb_cancel_abort closes its socket) when
// the probe fails, when the call outlives kDeadline, or kStopGrace after the
// stop flag of its thread was set. The aborted call then fails with the
// client's network error (DbLinkError).
#include <atomic>
#include <chrono>
#include <string>

namespace Firebird {
class IAttachment;
}

namespace zz {

class DeadlineScope {
public:
    static constexpr std::chrono::milliseconds kLivenessAfter{300};
    static constexpr std::chrono::seconds kDeadline{60};
    static constexpr std::chrono::milliseconds kStopGrace{1000};

    // Nothing is watched for a null attachment, nor inside another scope of
    // the same thread (the outer one watches). host is probed on port 3050.
    DeadlineScope(Firebird::IAttachment* attachment, const std::string& host);
    ~DeadlineScope();
    DeadlineScope(const DeadlineScope&) = delete;
    DeadlineScope& operator=(const DeadlineScope&) = delete;

    // Whether the watchdog aborted this scope's call.
    bool Aborted() const;

    // Calls of this thread, while the object lives, watch flag: once it is
    // set, a call gets at most kStopGrace from its start or from the moment
    // the flag was seen, whichever is later. A stop is so served within
    // seconds whatever the network does, and a write-back begun after a long
    // generation still has its time.
    class StopFlag {
    public:
        explicit StopFlag(const std::atomic<bool>& flag);
        ~StopFlag();
        StopFlag(const StopFlag&) = delete;
        StopFlag& operator=(const StopFlag&) = delete;

    private:
        const std::atomic<bool>* previous_;
    };

    // The last probe of host, within the last seconds, found it unreachable.
    static bool HostLooksDead(const std::string& host);
    // Ends what attachment waits for at once (its socket is closed).
    static void Abort(Firebird::IAttachment* attachment);
    // Calls the watchdog aborted since the start (tests and benchmarks).
    static unsigned long AbortCount();

private:
    long id_ = 0;
};

// The host part of "host:path" (the address the probe goes to).
std::string HostOfDatabaseName(const std::string& databaseName);

}  // namespace zz
