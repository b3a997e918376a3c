#pragma once
// A generator child started ahead of its job: it gets ready for one kind of
// job (a script child loads and starts the PHP runtime; a native child, once
// a job is under way, loads that job's plugin library) and then waits on its
// channel for the request. It serves exactly one job and ends, like a child
// started for the job; only the waiting moved out of the job's time.
#include <memory>
#include <optional>
#include <string>

#include "generators/child/ChildProcess.h"
#include "generators/child/FileDescriptor.h"
#include "generators/child/GeneratorRequest.h"

namespace zz {

// What a warm child was started with; it serves only a job that needs the
// same.
struct WarmChildConfig {
    std::string executable;
    GeneratorPreparation preparation;

    bool operator==(const WarmChildConfig&) const = default;
};

class ScriptForkServer;

// The configuration for a job of kind in environment, with the executable
// found now (GeneratorExecutable). Throws zz::Error.
WarmChildConfig WarmChildConfigFor(GeneratorKind kind, const GeneratorEnvironment& environment);

class WarmGeneratorChild {
public:
    // Starts the child and sends it what to get ready for: forked by
    // forkServer when one is given and it can, else started anew. Throws
    // zz::Error.
    explicit WarmGeneratorChild(WarmChildConfig config, ScriptForkServer* forkServer = nullptr);
    WarmGeneratorChild(const WarmGeneratorChild&) = delete;
    WarmGeneratorChild& operator=(const WarmGeneratorChild&) = delete;
    ~WarmGeneratorChild() = default;  // closes the channel, ends the group

    const WarmChildConfig& Config() const { return config_; }
    int Channel() const { return channel_.Get(); }
    void CloseChannel() { channel_.Close(); }
    GeneratorChildProcess& Process() { return *process_; }

    // Has a native child load library before its job (once); the child then
    // serves a job of that library only, and refuses any other. Never
    // blocks: a few bytes into a socket its child reads.
    void Preload(const PluginLibrary& library);
    // What Preload was given.
    const std::optional<PluginLibrary>& Preloaded() const { return preloaded_; }

    // false once the child has ended (it is not reaped).
    bool Running();

    // Waits for the child to report that it is ready, the library given to
    // Preload loaded too (tests and benchmarks use it to start a job only
    // then); false at the deadline or when the child sent anything else or
    // ended.
    bool WaitReady(const Deadline& deadline);

private:
    // A new channel: ours in channel_, the child's end returned.
    FileDescriptor OpenChannel();

    WarmChildConfig config_;
    FileDescriptor channel_;
    std::unique_ptr<GeneratorChildProcess> process_;
    std::optional<PluginLibrary> preloaded_;
    int readyFrames_ = 0;  // read so far
    bool failed_ = false;  // sent something else, or ended
};

}  // namespace zz
