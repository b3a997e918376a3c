#include "engine/WakeUpEvent.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "base/Error.h"
#include "base/WorkDirs.h"

namespace zz {

std::string WakeUpEvent::Name() {
    const char* env = std::getenv("ZAVUZADA_EVENT_NAME");
    return env && *env ? std::string(env) : std::string("/JobListEvent");
}

WakeUpEvent::WakeUpEvent(const std::string& name) {
    // Owner-only: other users' processes cannot post or drain our wake-ups.
    sem_ = sem_open(name.c_str(), O_CREAT, 0600, 0);
    if (sem_ == SEM_FAILED) {
        throw Error("Błąd tworzenia zdarzenia " + name + ": " + SystemErrorText());
    }
}

WakeUpEvent::~WakeUpEvent() {
    if (sem_ != SEM_FAILED) {
        sem_close(sem_);
    }
}

void WakeUpEvent::Post() {
    sem_post(sem_);
}

bool WakeUpEvent::Wait(std::chrono::milliseconds timeout, const std::atomic<bool>& abort) {
    // Sliced so that a stop request is seen even when another process consumed
    // the post meant for us.
    constexpr auto kSlice = std::chrono::milliseconds(100);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    bool woken = false;
    while (!abort) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) {
            break;
        }
        auto slice = std::min(left, kSlice);
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        long long ns = ts.tv_nsec + static_cast<long long>(slice.count()) * 1000000LL;
        ts.tv_sec += static_cast<time_t>(ns / 1000000000LL);
        ts.tv_nsec = static_cast<long>(ns % 1000000000LL);
        if (sem_timedwait(sem_, &ts) == 0) {
            woken = true;
            break;
        }
        if (errno != ETIMEDOUT && errno != EINTR) {
            break;
        }
    }
    while (sem_trywait(sem_) == 0) {
    }
    return woken;
}

bool WakeUpEvent::TryWait() {
    bool woken = false;
    while (sem_trywait(sem_) == 0) {
        woken = true;
    }
    return woken;
}

}  // namespace zz
