#pragma once
// The named wake-up event "JobListEvent" as a POSIX named semaphore: any local
// process of the same user can post it. Waiting drains extra posts so that
// several wake-ups count as one (auto-reset).
#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <string>

namespace zz {

class WakeUpEvent {
public:
    // "/JobListEvent", or $ZAVUZADA_EVENT_NAME so that test processes running
    // side by side do not wake each other's workers.
    static std::string Name();

    explicit WakeUpEvent(const std::string& name);
    ~WakeUpEvent();
    WakeUpEvent(const WakeUpEvent&) = delete;
    WakeUpEvent& operator=(const WakeUpEvent&) = delete;

    void Post();
    // Returns true when woken, false after the timeout or when abort is set.
    bool Wait(std::chrono::milliseconds timeout, const std::atomic<bool>& abort);
    // Without waiting: true when posted since the last wait (and drained).
    bool TryWait();

private:
    sem_t* sem_ = SEM_FAILED;
};

}  // namespace zz
