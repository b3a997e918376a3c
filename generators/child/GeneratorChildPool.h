#pragma once
// Keeps one generator child of each kind started and ready ahead of its job,
// so that a job does not wait for a process to start or for the PHP runtime
// to load; once a native job is under way, its warm child loads that job's
// plugin library too. Each child still serves one job: a job takes the warm
// child, and when it hands the child back the pool reaps it and starts the
// next one in the background, with no library loaded. Children the pool
// starts are started by the pool's own thread, so that they end
// (PR_SET_PDEATHSIG) when the pool does at the latest; the pool ends and
// reaps every child it still holds when it goes. Script children come from
// a fork server that has the PHP module loaded (ScriptForkServer), also
// started by that thread and ended with the pool or when the configuration
// changes; while there is none, they are started as native ones are.
#include <poll.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "generators/child/ScriptForkServer.h"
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
    // configuration is ended. A native job under way names its plugin
    // library: the warm child loads it ahead (when it loaded another one,
    // it is ended and the next child loads it).
    void Prepare(const WarmChildConfig& config,
                 const std::optional<PluginLibrary>& library = std::nullopt);

    // The warm child for config when one is running that loaded library
    // ahead or none, else a child started now. Throws zz::Error when a child
    // cannot be started.
    std::unique_ptr<WarmGeneratorChild> Take(
        const WarmChildConfig& config, const std::optional<PluginLibrary>& library = std::nullopt);

    // Takes back a child after its job: its group is killed at once, the
    // child reaped in the background, and a warm child for the same
    // configuration started.
    void Return(std::unique_ptr<WarmGeneratorChild> child);

    // Waits until the warm child for config has started and reported that
    // it is ready, with library loaded when one is given; its process id, or
    // -1 at the deadline or when none such is on its way. For tests and
    // benchmarks.
    pid_t WaitForWarmChild(const WarmChildConfig& config, const Deadline& deadline,
                           const std::optional<PluginLibrary>& library = std::nullopt);

    // The process id of the fork server of script children, -1 while there
    // is none. For tests.
    pid_t ForkServerPid() const { return forkServerPid_; }

private:
    // A child the pool's thread started and has not reaped: the end of the
    // process wakes the thread (pidfd), so that a job that hands the child
    // back after ending it need not.
    struct Watch {
        pid_t pid = -1;
        FileDescriptor ended;  // readable once the child has ended
        bool seen = false;     // the thread saw it readable
    };

    void Run();
    // Wakes the pool's thread. Never blocks.
    void Wake();
    // Waits until woken or a watched child ends.
    void Sleep(std::vector<pollfd> waits);
    // Under lock_: the slot of a kind.
    std::unique_ptr<WarmGeneratorChild>& Slot(GeneratorKind kind);
    bool StartingOrReady(const WarmChildConfig& config);
    // Under lock_: moves the slot's child to toEnd_.
    void EndSlot(GeneratorKind kind);
    // On the pool's thread: the fork server for a child of config, started
    // or replaced as needed; nullptr for a native child or when none runs.
    ScriptForkServer* ForkServerFor(const WarmChildConfig& config);

    std::mutex lock_;
    std::condition_variable slotChanged_;  // a child arrived, or failed to start
    FileDescriptor wake_;                  // the pool's thread: something to start or end
    std::vector<Watch> watches_;
    std::unique_ptr<WarmGeneratorChild> native_;
    std::unique_ptr<WarmGeneratorChild> script_;
    std::vector<WarmChildConfig> toStart_;
    std::vector<WarmChildConfig> starting_;
    std::vector<std::unique_ptr<WarmGeneratorChild>> toEnd_;
    // The library of the native job under way, for the native child to
    // load ahead; dropped when a job takes a child.
    std::optional<PluginLibrary> ahead_;
    bool stopping_ = false;
    std::unique_ptr<ScriptForkServer> forkServer_;  // the pool's thread only
    std::atomic<pid_t> forkServerPid_ = -1;
    std::thread thread_;  // last: started when everything above exists
};

}  // namespace zz
