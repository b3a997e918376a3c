#include "engine/WakeUpEvent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "base/EventLog.h"
#include "base/NameHash.h"
#include "base/WorkDirs.h"

namespace zz {
namespace {

// Where glibc keeps a named semaphore: its owner tells whose it is.
std::string SemaphoreFile(const std::string& name) {
    return "/dev/shm/sem." + name.substr(1);
}

// The process's own event, for every name that others cannot be trusted with.
sem_t* LocalSemaphore() {
    static sem_t local;
    static const bool made = sem_init(&local, 0, 0) == 0;
    return made ? &local : nullptr;
}

// The row is written once per process, however often the event is opened.
void ReportOnce(const std::string& name, const std::string& why) {
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
        LogError("TExportWorker", "Zdarzenie budzenia " + name + " jest niedostępne (" + why +
                                      "): zadania budzi zdarzenie bazy danych i sprawdzanie co " +
                                      "kilka sekund");
    }
}

}  // namespace

std::string WakeUpEvent::Name() {
    if (const char* env = std::getenv("ZAVUZADA_EVENT_NAME"); env != nullptr && *env != '\0') {
        return env;
    }
    return "/JobListEvent." + std::to_string(::geteuid()) + "." + NameHash(GetAppDir());
}

WakeUpEvent::WakeUpEvent(const std::string& name) {
    // Owner-only: other users' processes cannot post or drain our wake-ups.
    sem_t* sem = sem_open(name.c_str(), O_CREAT, 0600, 0);
    if (sem == SEM_FAILED) {
        problem_ = SystemErrorText();
    } else {
        // Root opens anyone's semaphore: one made by another user stays unused.
        struct stat info {};
        if (::stat(SemaphoreFile(name).c_str(), &info) != 0) {
            problem_ = SystemErrorText();
        } else if (info.st_uid != ::geteuid()) {
            problem_ = "należy do użytkownika " + std::to_string(info.st_uid);
        }
        if (problem_.empty()) {
            sem_ = sem;
            named_ = true;
            return;
        }
        sem_close(sem);
    }
    sem_ = LocalSemaphore();
    ReportOnce(name, problem_);
}

WakeUpEvent::~WakeUpEvent() {
    if (named_) {
        sem_close(sem_);
    }
}

void WakeUpEvent::Post() {
    if (sem_ != nullptr) {
        sem_post(sem_);
    }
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
        if (sem_ == nullptr) {
            timespec pause{0, static_cast<long>(slice.count()) * 1000000L};
            ::nanosleep(&pause, nullptr);
            continue;
        }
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
    while (sem_ != nullptr && sem_trywait(sem_) == 0) {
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
