#pragma once
// The named wake-up event "JobListEvent" as a POSIX named semaphore of the
// user and program folder: any local process of the same user can post it.
// Waiting drains extra posts so that several wake-ups count as one
// (auto-reset). A name that another user made first, or that cannot be
// opened, never stops the worker: it is woken then only from within its own
// process (the database's event, the window) and by its poll, and one error
// row says so.
#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <string>

namespace zz {

class WakeUpEvent {
public:
    // "/JobListEvent.<uid>.<hash of the program folder>", or
    // $ZAVUZADA_EVENT_NAME so that test processes running side by side do
    // not wake each other's workers.
    static std::string Name();

    explicit WakeUpEvent(const std::string& name);  // never throws
    ~WakeUpEvent();
    WakeUpEvent(const WakeUpEvent&) = delete;
    WakeUpEvent& operator=(const WakeUpEvent&) = delete;

    // Whether other processes reach this event; when not, Problem() says why.
    bool Shared() const { return named_; }
    const std::string& Problem() const { return problem_; }

    void Post();
    // Returns true when woken, false after the timeout or when abort is set.
    bool Wait(std::chrono::milliseconds timeout, const std::atomic<bool>& abort);
    // Without waiting: true when posted since the last wait (and drained).
    bool TryWait();

private:
    sem_t* sem_ = nullptr;
    bool named_ = false;
    std::string problem_;
};

}  // namespace zz
