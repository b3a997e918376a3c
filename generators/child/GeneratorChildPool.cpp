#include "generators/child/GeneratorChildPool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <optional>

#include "base/Error.h"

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

}  // namespace

GeneratorChildPool::GeneratorChildPool() {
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
    work_.notify_all();
    slotChanged_.notify_all();
    thread_.join();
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
    {
        const std::lock_guard guard(lock_);
        if (stopping_) {
            return;
        }
        const GeneratorKind kind = config.preparation.kind;
        auto& slot = Slot(kind);
        if (slot && !Suits(*slot, config, library)) {
            EndSlot(kind);  // started with what no longer holds, or loaded another library
        }
        if (kind == GeneratorKind::Native) {
            ahead_ = library;  // for a child still on its way
            if (slot && library) {
                slot->Preload(*library);
            }
        }
        if (!StartingOrReady(config)) {
            toStart_.push_back(config);
        }
    }
    work_.notify_all();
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
        work_.notify_all();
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
    {
        const std::lock_guard guard(lock_);
        const WarmChildConfig config = child->Config();
        toEnd_.push_back(std::move(child));
        if (!stopping_ && !StartingOrReady(config)) {
            toStart_.push_back(config);
        }
    }
    work_.notify_all();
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
        bool stop = false;
        {
            std::unique_lock guard(lock_);
            work_.wait(guard, [&] { return stopping_ || !toStart_.empty() || !toEnd_.empty(); });
            ending.swap(toEnd_);
            stop = stopping_;
            if (stop) {
                ending.push_back(std::move(native_));
                ending.push_back(std::move(script_));
                toStart_.clear();
            } else if (!toStart_.empty()) {
                start = toStart_.front();
                toStart_.erase(toStart_.begin());
                starting_.push_back(*start);
            }
        }
        ending.clear();  // each ends its group and reaps its child
        if (stop) {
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
            child = std::make_unique<WarmGeneratorChild>(*start);
        } catch (const std::exception&) {
            // The job starts a child of its own and reports why it fails.
        }
        if (background) {
            SetThreadScheduling({SCHED_BATCH, {}});
        }
        std::unique_ptr<WarmGeneratorChild> replaced;
        {
            const std::lock_guard guard(lock_);
            starting_.erase(std::find(starting_.begin(), starting_.end(), *start));
            if (child) {
                if (start->preparation.kind == GeneratorKind::Native && ahead_) {
                    child->Preload(*ahead_);
                }
                auto& slot = Slot(start->preparation.kind);
                replaced = std::move(slot);
                slot = std::move(child);
            }
        }
        slotChanged_.notify_all();
    }
}

}  // namespace zz
