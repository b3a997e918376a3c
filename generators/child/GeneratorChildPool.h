#pragma once
// Keeps one generator child of each kind started and ready ahead of its job,
// so that a job does not wait for a process to start or for the PHP runtime
// to load. Each child still serves one job: a job takes the warm child, and
// when it hands the child back the pool reaps it and starts the next one in
// the background. Children the pool starts are started by the pool's own
// thread, so that they end (PR_SET_PDEATHSIG) when the pool does at the
// latest; the pool ends and reaps every child it still holds when it goes.
#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "generators/child/WarmGeneratorChild.h"

namespace zz {

class GeneratorChildPool {
public:
    GeneratorChildPool();
    ~GeneratorChildPool();
    GeneratorChildPool(const GeneratorChildPool&) = delete;
    GeneratorChildPool& operator=(const GeneratorChildPool&) = delete;

    // The pool of the running program, ended with it.
    static GeneratorChildPool& Shared();

    // Starts a warm child for config in the background unless one is ready
    // or on its way. A warm child of the same kind started with another
    // configuration is ended.
    void Prepare(const WarmChildConfig& config);

    // The warm child for config when one is running, else a child started
    // now. Throws zz::Error when a child cannot be started.
    std::unique_ptr<WarmGeneratorChild> Take(const WarmChildConfig& config);

    // Takes back a child after its job: its group is killed at once, the
    // child reaped in the background, and a warm child for the same
    // configuration started.
    void Return(std::unique_ptr<WarmGeneratorChild> child);

    // Waits until the warm child for config has started and reported that
    // it is ready; its process id, or -1 at the deadline or when none is on
    // its way. For tests and benchmarks.
    pid_t WaitForWarmChild(const WarmChildConfig& config, const Deadline& deadline);

private:
    void Run();
    // Under lock_: the slot of a kind.
    std::unique_ptr<WarmGeneratorChild>& Slot(GeneratorKind kind);
    bool StartingOrReady(const WarmChildConfig& config);

    std::mutex lock_;
    std::condition_variable wake_;
    std::unique_ptr<WarmGeneratorChild> native_;
    std::unique_ptr<WarmGeneratorChild> script_;
    std::vector<WarmChildConfig> toStart_;
    std::vector<WarmChildConfig> starting_;
    std::vector<std::unique_ptr<WarmGeneratorChild>> toEnd_;
    bool stopping_ = false;
    std::thread thread_;  // last: started when everything above exists
};

}  // namespace zz
