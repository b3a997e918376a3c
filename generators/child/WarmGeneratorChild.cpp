#include "generators/child/WarmGeneratorChild.h"

#include <sys/socket.h>

#include "base/Error.h"
#include "base/WorkDirs.h"
#include "generators/child/GeneratorProcess.h"
#include "generators/child/ScriptForkServer.h"

namespace zz {

WarmChildConfig WarmChildConfigFor(GeneratorKind kind, const GeneratorEnvironment& environment) {
    WarmChildConfig config;
    config.executable = GeneratorExecutable();
    config.preparation.kind = kind;
    if (kind == GeneratorKind::Script) {
        config.preparation.phpDir = environment.phpDir;
    }
    return config;
}

WarmGeneratorChild::WarmGeneratorChild(WarmChildConfig config, ScriptForkServer* forkServer)
    : config_(std::move(config)) {
    if (forkServer != nullptr) {
        FileDescriptor theirs = OpenChannel();
        process_ = forkServer->Fork(channel_.Get(), std::move(theirs));
    }
    if (!process_) {
        // A fresh channel: nothing a failed fork left can share it.
        const FileDescriptor theirs = OpenChannel();
        process_ = std::make_unique<GeneratorChildProcess>(config_.executable, theirs.Get());
    }
    PayloadWriter preparation;
    WritePreparation(preparation, config_.preparation);
    // A few bytes into an empty socket: this does not wait. A child that
    // died at once shows up in its job as an end without a result.
    SendFrame(channel_.Get(), FrameType::Prepare, preparation.Data());
}

FileDescriptor WarmGeneratorChild::OpenChannel() {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        throw Error("Nie można uruchomić procesu generatora: " + SystemErrorText());
    }
    channel_ = FileDescriptor(pair[0]);
    return FileDescriptor(pair[1]);
}

bool WarmGeneratorChild::Running() {
    return !process_->WaitForExit(Deadline(DeadlineClock::now()));
}

void WarmGeneratorChild::Preload(const PluginLibrary& library) {
    if (preloaded_ || config_.preparation.kind != GeneratorKind::Native) {
        return;
    }
    preloaded_ = library;
    PayloadWriter payload;
    WritePluginLibrary(payload, library);
    // As the preparation: a child gone shows up in its job.
    SendFrame(channel_.Get(), FrameType::Preload, payload.Data());
}

bool WarmGeneratorChild::WaitReady(const Deadline& deadline) {
    // One word for the preparation, one for the library loaded ahead.
    const int expected = preloaded_ ? 2 : 1;
    FrameType type;
    std::string payload;
    while (!failed_ && readyFrames_ < expected) {
        try {
            const FrameRead read = ReceiveFrame(channel_.Get(), type, payload, 0, deadline);
            if (read == FrameRead::Timeout) {
                return false;
            }
            failed_ = read != FrameRead::Frame || type != FrameType::Ready;
        } catch (const Error&) {
            failed_ = true;
        }
        readyFrames_ += failed_ ? 0 : 1;
    }
    return !failed_;
}

}  // namespace zz
