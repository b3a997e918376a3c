#include "generators/child/GeneratorProcess.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "base/Error.h"
#include "base/WorkDirs.h"
#include "generators/child/BoundedLog.h"
#include "generators/child/ChildProcess.h"
#include "generators/child/GeneratorRequest.h"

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

std::string EndWithoutResult(const std::string& who, int status) {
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

// What the server read from the child before it stopped reading.
struct ChildReport {
    std::optional<GeneratorOutcome> outcome;
    bool timedOut = false;
    bool ended = false;         // the channel closed before a result
    std::string protocolError;  // refused or malformed data
};

// Reads log lines until the first result, the end of the channel, the
// deadline or data the server refuses.
ChildReport ReadUntilResult(int channel, TGenerateInfo& info, IGeneratorLog& log,
                            const Deadline& deadline) {
    ChildReport report;
    const std::uint32_t limit = ChildFrameLimit(info);
    try {
        FrameType type;
        std::string payload;
        for (;;) {
            const FrameRead read = ReceiveFrame(channel, type, payload, limit, deadline);
            if (read == FrameRead::Timeout) {
                report.timedOut = true;
                return report;
            }
            if (read == FrameRead::End) {
                report.ended = true;
                return report;
            }
            PayloadReader in(payload);
            if (type == FrameType::Log) {
                const char kind = static_cast<char>(in.U8());
                log.Add(in.Text(), kind == 'S' ? 'S' : 'L');
            } else if (type == FrameType::LogError) {
                std::string source = in.Text();
                log.Error(source, in.Text());
            } else if (type == FrameType::Result) {
                // Whatever else comes (a forked copy of the child, a helper
                // writing on the channel) is never read.
                report.outcome = ApplyResult(in, info);
                return report;
            } else {
                throw Error("Nieznany rodzaj ramki procesu generatora");
            }
        }
    } catch (const Error& error) {
        report.protocolError = error.what();
    }
    return report;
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
                         const GeneratorEnvironment& environment, IGeneratorLog& log,
                         std::chrono::seconds timeout) {
    const Deadline deadline = timeout > std::chrono::seconds::zero()
                                  ? Deadline(DeadlineClock::now() + timeout)
                                  : std::nullopt;
    const std::string executable = GeneratorExecutable();
    const std::string who = "Proces generatora " + Describe(kind, plugName);

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        throw Error("Nie można uruchomić procesu generatora: " + SystemErrorText());
    }
    FileDescriptor ours(pair[0]);
    FileDescriptor theirs(pair[1]);
    GeneratorChildProcess child(executable, theirs.Get());
    theirs.Close();

    PayloadWriter request;
    WriteRequest(request, GeneratorRequest{kind, plugName, environment}, info);
    // A child that died early shows up below as an end without a result.
    SendFrame(ours.Get(), FrameType::Request, request.Data(), deadline);

    BoundedLog bounded(log, Describe(kind, plugName));
    ChildReport report = ReadUntilResult(ours.Get(), info, bounded, deadline);
    if (report.ended && !child.WaitForExit(deadline)) {
        report.timedOut = true;  // closed its channel but went on running
    }
    ours.Close();
    const int status = child.End();
    bounded.Finish();

    if (report.timedOut) {
        throw Error(who + " przekroczył limit czasu " + std::to_string(timeout.count()) +
                    " s i został zakończony");
    }
    if (!report.protocolError.empty()) {
        throw Error(who + " został zakończony: " + report.protocolError);
    }
    if (!report.outcome) {
        throw Error(EndWithoutResult(who, status));
    }
    if (!report.outcome->ok) {
        throw Error(report.outcome->message);
    }
}

}  // namespace zz
