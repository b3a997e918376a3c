/*
 * Builds the stop set (SIGINT, SIGTERM) and a larger set that also holds the reload signal. Either
 * set is blocked in the calling thread with pthread_sigmask, and pending signals are taken
 * synchronously with sigtimedwait. The signals must be blocked before the wait, since sigtimedwait
 * reliably takes only blocked signals.
 */
#include "base/StopSignals.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace zz {

sigset_t StopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void BlockStopSignals() {
    const sigset_t set = StopSignalSet();
    // The mask applies to the calling thread only; threads created afterwards inherit it.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

namespace {

sigset_t StopAndReloadSet() {
    sigset_t set = StopSignalSet();
    sigaddset(&set, kReloadSignal);
    return set;
}

int WaitFor(const sigset_t& set, std::chrono::milliseconds timeout) {
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    // The remainder in milliseconds becomes nanoseconds, so 1500 ms waits 1 s and 500000000 ns.
    wait.tv_nsec = static_cast<long>(timeout.count() % 1000) * 1000000L;
    for (;;) {
        const int signal = sigtimedwait(&set, nullptr, &wait);
        if (signal > 0) {
            return signal;
        }
        // An interrupted wait is repeated; any other failure returns 0, the same as the timeout.
        if (errno != EINTR) {
            return 0;  // EAGAIN: the time is up
        }
    }
}

}  // namespace

int WaitForStopSignal(std::chrono::milliseconds timeout) {
    return WaitFor(StopSignalSet(), timeout);
}

void BlockStopAndReloadSignals() {
    const sigset_t set = StopAndReloadSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int WaitForStopOrReloadSignal(std::chrono::milliseconds timeout) {
    return WaitFor(StopAndReloadSet(), timeout);
}

}  // namespace zz
