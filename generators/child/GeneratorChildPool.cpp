#include "generators/child/GeneratorChildPool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "base/Error.h"
#include "base/WorkDirs.h"

namespace zz {

namespace {

// Whether child may serve a job of config that loads library: a child that
// loaded a library ahead serves a job of that library only.
bool Suits(const WarmGeneratorChild& child, const WarmChildConfig& config,
           const std::optional<PluginLibrary>& library) {
    return child.Config() == config && (!child.Preloaded() || child.Preloaded() == library);
}

struct Scheduling {
    int policy = SCHED_OTHER;
    sched_param param{};
};

Scheduling ThreadScheduling() {
    Scheduling scheduling;
    ::pthread_getschedparam(::pthread_self(), &scheduling.policy, &scheduling.param);
    return scheduling;
}

void SetThreadScheduling(const Scheduling& scheduling) {
    ::pthread_setschedparam(::pthread_self(), scheduling.policy, &scheduling.param);
}

// A descriptor that becomes readable when the process ends; none where the
// system has no such descriptors.
FileDescriptor ProcessEndDescriptor(pid_t pid) {
    return FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

}  // namespace

GeneratorChildPool::GeneratorChildPool() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake_.Get() < 0) {
        throw Error("Nie można uruchomić procesu generatora: " + SystemErrorText());
    }
    // The pool's thread takes no signal: which thread takes the program's
    // signals stays the program's choice.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

GeneratorChildPool::~GeneratorChildPool() {
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    Wake();
    slotChanged_.notify_all();
    thread_.join();
}

void GeneratorChildPool::Wake() {
    const std::uint64_t one = 1;
    // Only fails while the counter is full, i.e. the thread is woken anyway.
    [[maybe_unused]] const ssize_t written = ::write(wake_.Get(), &one, sizeof one);
}

void GeneratorChildPool::Sleep(std::vector<pollfd> waits) {
    while (::poll(waits.data(), waits.size(), -1) < 0 && errno == EINTR) {
    }
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(wake_.Get(), &count, sizeof count);
    const std::lock_guard guard(lock_);
    for (const pollfd& wait : waits) {
        for (Watch& watch : watches_) {
            if (wait.revents != 0 && watch.ended.Get() == wait.fd) {
                watch.seen = true;  // not polled again
            }
        }
    }
}

GeneratorChildPool& GeneratorChildPool::Shared() {
    static GeneratorChildPool pool;
    return pool;
}

std::unique_ptr<WarmGeneratorChild>& GeneratorChildPool::Slot(GeneratorKind kind) {
    return kind == GeneratorKind::Script ? script_ : native_;
}

void GeneratorChildPool::EndSlot(GeneratorKind kind) {
    if (auto& slot = Slot(kind)) {
        toEnd_.push_back(std::move(slot));
    }
}

bool GeneratorChildPool::StartingOrReady(const WarmChildConfig& config) {
    const auto& slot = Slot(config.preparation.kind);
    return (slot && slot->Config() == config) ||
           std::find(toStart_.begin(), toStart_.end(), config) != toStart_.end() ||
           std::find(starting_.begin(), starting_.end(), config) != starting_.end();
}

void GeneratorChildPool::Prepare(const WarmChildConfig& config,
                                 const std::optional<PluginLibrary>& library) {
    bool work = false;  // for the pool's thread
    {
        const std::lock_guard guard(lock_);
        if (stopping_) {
            return;
        }
        const GeneratorKind kind = config.preparation.kind;
        auto& slot = Slot(kind);
        if (slot && !Suits(*slot, config, library)) {
            EndSlot(kind);  // started with what no longer holds, or loaded another library
            work = true;
        }
        if (kind == GeneratorKind::Native) {
            ahead_ = library;  // for a child still on its way
            if (slot && library) {
                slot->Preload(*library);
            }
        }
        if (!StartingOrReady(config)) {
            toStart_.push_back(config);
            work = true;
        }
    }
    if (work) {
        Wake();
    }
    slotChanged_.notify_all();
}

std::unique_ptr<WarmGeneratorChild> GeneratorChildPool::Take(
    const WarmChildConfig& config, const std::optional<PluginLibrary>& library) {
    std::unique_ptr<WarmGeneratorChild> child;
    bool ended = false;
    {
        std::unique_lock guard(lock_);
        const GeneratorKind kind = config.preparation.kind;
        auto& slot = Slot(kind);
        // A child on its way is nearer to ready than one started now.
        slotChanged_.wait(guard, [&] {
            return stopping_ || (slot && slot->Config() == config) || !StartingOrReady(config);
        });
        if (slot && Suits(*slot, config, library)) {
            child = std::move(slot);
        } else if (slot) {
            EndSlot(kind);
            ended = true;
        }
        if (kind == GeneratorKind::Native) {
            ahead_.reset();  // this job's library: the next child waits for its own job
        }
    }
    // The pool's thread is woken only for work: on a small machine waking
    // it costs the job more than the rest of taking the child.
    if (ended) {
        Wake();
    }
    slotChanged_.notify_all();
    if (child && child->Running()) {
        return child;
    }
    if (child) {
        Return(std::move(child));  // ended while it waited: reaped, replaced
    }
    return std::make_unique<WarmGeneratorChild>(config);
}

void GeneratorChildPool::Return(std::unique_ptr<WarmGeneratorChild> child) {
    if (!child) {
        return;
    }
    child->CloseChannel();
    child->Process().Kill();
    bool watched = false;
    {
        const std::lock_guard guard(lock_);
        const pid_t pid = child->Process().Pid();
        watched = std::any_of(watches_.begin(), watches_.end(), [pid](const Watch& watch) {
            return watch.pid == pid && !watch.seen;
        });
        const WarmChildConfig config = child->Config();
        toEnd_.push_back(std::move(child));
        if (!stopping_ && !StartingOrReady(config)) {
            toStart_.push_back(config);
        }
    }
    // A watched child, ended above, wakes the pool's thread itself: waking a
    // thread that sleeps on another processor costs the job's thread more
    // than anything else in handing the child back.
    if (!watched) {
        Wake();
    }
}

pid_t GeneratorChildPool::WaitForWarmChild(const WarmChildConfig& config, const Deadline& deadline,
                                           const std::optional<PluginLibrary>& library) {
    std::unique_lock guard(lock_);
    auto& slot = Slot(config.preparation.kind);
    const auto arrived = [&] {
        return (slot && slot->Config() == config) || !StartingOrReady(config);
    };
    if (deadline) {
        slotChanged_.wait_until(guard, *deadline, arrived);
    } else {
        slotChanged_.wait(guard, arrived);
    }
    if (!slot || !(slot->Config() == config) || (library && slot->Preloaded() != library) ||
        !slot->WaitReady(deadline)) {
        return -1;
    }
    return slot->Process().Pid();
}

ScriptForkServer* GeneratorChildPool::ForkServerFor(const WarmChildConfig& config) {
    if (config.preparation.kind != GeneratorKind::Script) {
        return nullptr;
    }
    if (forkServer_ && !forkServer_->Serves(config)) {
        forkServer_.reset();  // ends and reaps it
    }
    if (!forkServer_) {
        try {
            forkServer_ = std::make_unique<ScriptForkServer>(config);
        } catch (const std::exception&) {
            // Started without it; the next child tries again.
        }
    }
    forkServerPid_ = forkServer_ ? forkServer_->Pid() : -1;
    return forkServer_.get();
}

void GeneratorChildPool::Run() {
    // Woken when a job hands its child back, this thread must not take the
    // CPU from the job's thread, which still has the job to finish: on a
    // small machine that cost the job more than its whole round trip to the
    // child. A batch thread does not preempt others when it wakes. The
    // children it starts get the scheduling it was created with.
    const Scheduling own = ThreadScheduling();
    const bool background = own.policy == SCHED_OTHER;
    if (background) {
        SetThreadScheduling({SCHED_BATCH, {}});
    }
    for (;;) {
        std::vector<std::unique_ptr<WarmGeneratorChild>> ending;
        std::optional<WarmChildConfig> start;
        std::vector<pollfd> waits;
        bool stop = false;
        {
            const std::lock_guard guard(lock_);
            stop = stopping_;
            if (!stop && toStart_.empty() && toEnd_.empty()) {
                waits.push_back({wake_.Get(), POLLIN, 0});
                for (const Watch& watch : watches_) {
                    if (!watch.seen) {
                        waits.push_back({watch.ended.Get(), POLLIN, 0});
                    }
                }
            }
            ending.swap(toEnd_);
            if (stop) {
                ending.push_back(std::move(native_));
                ending.push_back(std::move(script_));
                toStart_.clear();
            } else if (!toStart_.empty()) {
                start = toStart_.front();
                toStart_.erase(toStart_.begin());
                starting_.push_back(*start);
            }
            // Reaped below: no longer watched.
            std::erase_if(watches_, [&](const Watch& watch) {
                return std::any_of(ending.begin(), ending.end(), [&](const auto& child) {
                    return child && child->Process().Pid() == watch.pid;
                });
            });
        }
        if (!waits.empty()) {
            Sleep(std::move(waits));
            continue;
        }
        ending.clear();  // each ends its group and reaps its child
        if (stop) {
            forkServer_.reset();
            forkServerPid_ = -1;
            return;
        }
        if (!start) {
            continue;
        }
        std::unique_ptr<WarmGeneratorChild> child;
        if (background) {
            SetThreadScheduling(own);  // inherited by the child
        }
        try {
            child = std::make_unique<WarmGeneratorChild>(*start, ForkServerFor(*start));
        } catch (const std::exception&) {
            // The job starts a child of its own and reports why it fails.
        }
        if (background) {
            SetThreadScheduling({SCHED_BATCH, {}});
        }
        {
            const std::lock_guard guard(lock_);
            starting_.erase(std::find(starting_.begin(), starting_.end(), *start));
            if (child) {
                if (start->preparation.kind == GeneratorKind::Native && ahead_) {
                    child->Preload(*ahead_);
                }
                const pid_t pid = child->Process().Pid();
                if (FileDescriptor ended = ProcessEndDescriptor(pid); ended.Get() >= 0) {
                    watches_.push_back({pid, std::move(ended)});
                }
                EndSlot(start->preparation.kind);  // replaced
                Slot(start->preparation.kind) = std::move(child);
            }
        }
        slotChanged_.notify_all();
    }
}

}  // namespace zz
