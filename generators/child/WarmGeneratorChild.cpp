#include "generators/child/WarmGeneratorChild.h"

#include <sys/socket.h>

#include "base/Error.h"
#include "base/WorkDirs.h"
#include "generators/child/GeneratorProcess.h"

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

WarmGeneratorChild::WarmGeneratorChild(WarmChildConfig config) : config_(std::move(config)) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        throw Error("Nie można uruchomić procesu generatora: " + SystemErrorText());
    }
    channel_ = FileDescriptor(pair[0]);
    const FileDescriptor theirs(pair[1]);
    process_ = std::make_unique<GeneratorChildProcess>(config_.executable, theirs.Get());
    PayloadWriter preparation;
    WritePreparation(preparation, config_.preparation);
    // A few bytes into an empty socket: this does not wait. A child that
    // died at once shows up in its job as an end without a result.
    SendFrame(channel_.Get(), FrameType::Prepare, preparation.Data());
}

bool WarmGeneratorChild::Running() {
    return !process_->WaitForExit(Deadline(DeadlineClock::now()));
}

bool WarmGeneratorChild::WaitReady(const Deadline& deadline) {
    if (ready_) {
        return true;
    }
    FrameType type;
    std::string payload;
    try {
        ready_ = ReceiveFrame(channel_.Get(), type, payload, 0, deadline) == FrameRead::Frame &&
                 type == FrameType::Ready;
    } catch (const Error&) {
        ready_ = false;
    }
    return ready_;
}

}  // namespace zz
