#include "generators/child/GeneratorProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "base/Error.h"
#include "base/WorkDirs.h"
#include "generators/child/GeneratorRequest.h"

extern char** environ;

namespace zz {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

bool IsExecutable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0 &&
           std::filesystem::is_regular_file(path);
}

std::string RunningProgramDir() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string() + "/";
}

std::string Describe(GeneratorKind kind, const std::string& plugName) {
    return (kind == GeneratorKind::Native ? "wtyczki NAME=[" : "skryptu NAME=[") + plugName + "]";
}

int WaitForChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

std::string EndWithoutResult(GeneratorKind kind, const std::string& plugName, int status) {
    const std::string who = "Proces generatora " + Describe(kind, plugName);
    if (status >= 0 && WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return who + " został przerwany sygnałem " + std::to_string(signal) + " (" +
               ::strsignal(signal) + ")";
    }
    if (status >= 0 && WIFEXITED(status)) {
        return who + " zakończył się kodem wyjścia " + std::to_string(WEXITSTATUS(status)) +
               " bez zwrócenia wyniku";
    }
    return who + " zakończył się bez zwrócenia wyniku";
}

}  // namespace

std::string GeneratorExecutable() {
    if (const char* env = std::getenv(kGeneratorEnvVar); env != nullptr && *env != '\0') {
        if (IsExecutable(env)) {
            return env;
        }
        throw Error(std::string("Nie znaleziono programu generatora ") + env);
    }
    std::vector<std::string> candidates = {RunningProgramDir() + kGeneratorFileName,
                                           GetAppDir() + kGeneratorFileName};
#ifdef ZAVUZADA_GENERATOR_BUILD_PATH
    candidates.push_back(ZAVUZADA_GENERATOR_BUILD_PATH);
#endif
    for (const auto& path : candidates) {
        if (IsExecutable(path)) {
            return path;
        }
    }
    throw Error(std::string("Nie znaleziono programu generatora ") + kGeneratorFileName);
}

void RunInGeneratorChild(GeneratorKind kind, TGenerateInfo& info, const std::string& plugName,
                         const GeneratorEnvironment& environment, IGeneratorLog& log) {
    const std::string executable = GeneratorExecutable();

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        throw Error("Nie można uruchomić procesu generatora: " + SystemErrorText());
    }
    FileDescriptor ours(pair[0]);
    FileDescriptor theirs(pair[1]);

    // The child talks on descriptor 3; its standard input and output are
    // /dev/null so that nothing a plugin prints can disturb the server.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string parentPid = std::to_string(::getpid());
    std::vector<char*> argv = {const_cast<char*>(executable.c_str()),
                               const_cast<char*>(parentPid.c_str()), nullptr};
    // The child starts with default signal handling and nothing blocked,
    // whatever the calling thread has set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawnError =
        ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    theirs.Close();
    if (spawnError != 0) {
        throw Error("Nie można uruchomić procesu generatora " + executable + ": " +
                    std::strerror(spawnError));
    }

    PayloadWriter request;
    WriteRequest(request, GeneratorRequest{kind, plugName, environment}, info);
    // A child that died early shows up below as an end without a result.
    SendFrame(ours.Get(), FrameType::Request, request.Data());

    std::optional<GeneratorOutcome> outcome;
    std::string protocolError;
    try {
        FrameType type;
        std::string payload;
        while (ReceiveFrame(ours.Get(), type, payload)) {
            PayloadReader in(payload);
            if (type == FrameType::Log) {
                const char kind = static_cast<char>(in.U8());
                log.Add(in.Text(), kind);
            } else if (type == FrameType::LogError) {
                std::string source = in.Text();
                log.Error(source, in.Text());
            } else if (type == FrameType::Result) {
                outcome = ApplyResult(in, info);
            }
        }
    } catch (const Error& error) {
        protocolError = error.what();
        ::kill(pid, SIGKILL);
    }
    ours.Close();
    const int status = WaitForChild(pid);

    if (!outcome) {
        std::string message = EndWithoutResult(kind, plugName, status);
        if (!protocolError.empty()) {
            message += ": " + protocolError;
        }
        throw Error(message);
    }
    if (!outcome->ok) {
        throw Error(outcome->message);
    }
}

}  // namespace zz
