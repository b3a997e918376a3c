// Linked only while the export worker has not landed: a worker that runs the
// bare cycle (silent connect, the missing-connection line, the status text,
// the wait on the wake-up semaphore), so the window can be started and shut
// down.
#include <fcntl.h>
#include <semaphore.h>

#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "app/core/EventLog.h"
#include "db/DbAdapter.h"
#include "jobs/ExportWorker.h"

namespace zz {

namespace {
// Returns ZAVUZADA_EVENT_NAME, or "/JobListEvent" when it is unset or empty; Impl and WakeUp both
// open the semaphore by this name, so they meet on the same one.
std::string EventName() {
    const char* env = std::getenv("ZAVUZADA_EVENT_NAME");
    return env && *env ? env : "/JobListEvent";
}
}  // namespace

// stop is set by RequestStop and read at the head of each cycle; finished is set by the thread as
// its last step and polled by WaitFor and Finished.
struct TExportWorker::Impl {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    // O_CREAT with initial count 0: the first wait blocks until a post or the deadline.
    sem_t* sem = sem_open(EventName().c_str(), O_CREAT, 0600, 0);
};

TExportWorker::TExportWorker() : impl_(std::make_unique<Impl>()) {}

// Stop is set before the post, so the woken thread sees it at the loop head and leaves; the join
// comes before sem_close so no wait still uses the handle.
TExportWorker::~TExportWorker() {
    RequestStop();
    WakeUp();
    if (impl_->thread.joinable())
        impl_->thread.join();
    sem_close(impl_->sem);
}

void TExportWorker::Start() {
    impl_->thread = std::thread([this] {
        while (!impl_->stop) {
            {
                // The adapter lives only in this block, so each cycle connects anew and lets go
                // before waiting.
                TDbAdapter adapter;
                adapter.Silent = true;
                if (!adapter.Connect())
                    LogError("TExportWorker", "Brak połączenia z bazą danych");
            }
            SetStatusText("Oczekiwanie na zadania");
            timespec until{};
            clock_gettime(CLOCK_REALTIME, &until);
            // Builds an absolute realtime deadline; e.g. PollIntervalMs 1500 adds 1 s and
            // 500000000 ns, and a nanosecond sum past one second carries into tv_sec below.
            until.tv_sec += PollIntervalMs / 1000;
            until.tv_nsec += (PollIntervalMs % 1000) * 1000000L;
            if (until.tv_nsec >= 1000000000L) {
                until.tv_sec += 1;
                until.tv_nsec -= 1000000000L;
            }
            // A post from WakeUp and the deadline both lead on to the stop test; the result is not
            // checked.
            sem_timedwait(impl_->sem, &until);
        }
        impl_->finished = true;
    });
}

void TExportWorker::RequestStop() {
    impl_->stop = true;
}

void TExportWorker::WakeUp() {
    // Opens its own handle by name instead of using impl_->sem, and closes it after one post.
    sem_t* sem = sem_open(EventName().c_str(), O_CREAT, 0600, 0);
    sem_post(sem);
    sem_close(sem);
}

// Polls every 2 ms; joins only a finished thread, so on timeout the thread keeps running and the
// result is false unless it is not joinable.
bool TExportWorker::WaitFor(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!impl_->finished && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (impl_->finished && impl_->thread.joinable())
        impl_->thread.join();
    return impl_->finished || !impl_->thread.joinable();
}

bool TExportWorker::Finished() const {
    return impl_->finished;
}

}  // namespace zz

#include "jobs/JobState.h"

namespace zz {
std::string JobStateText(JobState state) {
    // Indexed by the enum's integer value, so this order must follow JobState's declaration order.
    static const char* const names[] = {"ejsIdle", "ejsDone", "ejsSent", "ejsError"};
    return names[state];
}
}  // namespace zz
