/*
 * Keeps one generator child in fork-serve mode on a control socket and asks it for script
 * children. The constructor stamps the executable and module, starts the child, sends the
 * preparation and waits for Ready. Fork passes the new child's channel end as a Fork-tagged
 * descriptor and reads the child's pid from a Forked frame on our end of that channel. Serves
 * compares the configuration, whether the process still runs, and fresh file stamps with those
 * taken at start. Any failure sets failed_, after which Serves is false and Fork returns null at
 * once.
 */
#include "generators/child/ScriptForkServer.h"

#include <sys/socket.h>

#include <chrono>
#include <filesystem>

#include "base/Error.h"
#include "base/WorkDirs.h"
#include "generators/child/PassedDescriptor.h"
#include "generators/php/PhpEngine.h"

namespace zz {

namespace {

// Loading the module or forking takes milliseconds; a fork server that
// takes this long is not waited for, its children are started as before.
Deadline Shortly() {
    return Deadline(DeadlineClock::now() + std::chrono::seconds(10));
}

}  // namespace

// Inode catches a replaced file; size and modification time catch one rewritten in place.
bool ScriptForkServer::FileStamp::operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

ScriptForkServer::FileStamp ScriptForkServer::Stamp(const std::string& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) {
        // A file that cannot be stat'ed gives the all-zero stamp.
        return {};
    }
    return {file.st_dev, file.st_ino, file.st_mtim, file.st_size};
}

std::string ScriptForkServer::ModulePath() const {
    // The child loads the module that lies next to it.
    return (std::filesystem::path(config_.executable).parent_path() / kPhpModuleFileName).string();
}

ScriptForkServer::ScriptForkServer(WarmChildConfig config) : config_(std::move(config)) {
    // Stamped before the process starts, so a file changed during startup counts as changed.
    executable_ = Stamp(config_.executable);
    module_ = Stamp(ModulePath());
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        throw Error("Nie można uruchomić procesu generatora: " + SystemErrorText());
    }
    control_ = FileDescriptor(pair[0]);
    // Our copy of the child's end closes when the constructor returns.
    const FileDescriptor theirs(pair[1]);
    process_ = std::make_unique<GeneratorChildProcess>(config_.executable, theirs.Get());
    PayloadWriter preparation;
    WritePreparation(preparation, config_.preparation);
    FrameType type;
    std::string payload;
    if (!SendFrame(control_.Get(), FrameType::ForkServe, preparation.Data()) ||
        ReceiveFrame(control_.Get(), type, payload, 0, Shortly()) != FrameRead::Frame ||
        type != FrameType::Ready) {
        throw Error("Nie można uruchomić procesu generatora " + config_.executable);
    }
}

bool ScriptForkServer::Serves(const WarmChildConfig& config) {
    return !failed_ && config == config_ &&
           !process_->WaitForExit(Deadline(DeadlineClock::now())) &&
           Stamp(config_.executable) == executable_ && Stamp(ModulePath()) == module_;
}

std::unique_ptr<GeneratorChildProcess> ScriptForkServer::Fork(int ours, FileDescriptor theirs) {
    // Once failed_ is set, the short-circuit skips the send.
    failed_ = failed_ || !SendDescriptor(control_.Get(), static_cast<std::uint8_t>(FrameType::Fork),
                                         theirs.Get());
    // Only the fork server's copy and the child's are left: without a child
    // the channel ends.
    theirs.Close();
    FrameType type;
    std::string payload;
    std::uint32_t pid = 0;
    try {
        if (!failed_ &&
            ReceiveFrame(ours, type, payload, sizeof pid, Shortly()) == FrameRead::Frame &&
            type == FrameType::Forked) {
            PayloadReader in(payload);
            pid = in.U32();
        }
    } catch (const Error&) {
        // A malformed frame counts as no answer.
        pid = 0;
    }
    if (pid == 0) {
        failed_ = true;
        return nullptr;
    }
    // The fork server forks with CLONE_PARENT, so this process holds the child by its pid.
    return std::make_unique<GeneratorChildProcess>(static_cast<pid_t>(pid));
}

}  // namespace zz
