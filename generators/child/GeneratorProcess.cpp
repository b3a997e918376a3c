#include "generators/child/GeneratorProcess.h"

#include <signal.h>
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
#include "generators/child/GeneratorChildPool.h"
#include "generators/child/GeneratorRequest.h"

namespace zz {

namespace {

bool IsExecutable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0 &&
           std::filesystem::is_regular_file(path);
}

// Read once: where the running program lies does not change.
const std::string& RunningProgramDir() {
    static const std::string dir = [] {
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::string() : self.parent_path().string() + "/";
    }();
    return dir;
}

std::string Describe(GeneratorKind kind, const std::string& plugName) {
    return (kind == GeneratorKind::Native ? "wtyczki NAME=[" : "skryptu NAME=[") + plugName + "]";
}

// What a native job's child may load ahead of the job.
std::optional<PluginLibrary> JobLibrary(GeneratorKind kind, const std::string& plugName,
                                        const GeneratorEnvironment& environment) {
    if (kind != GeneratorKind::Native) {
        return std::nullopt;
    }
    return PluginLibrary{environment.pluginsDir, plugName};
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
    bool declined = false;      // not for the library it loaded ahead
    std::string protocolError;  // refused or malformed data
};

// Reads log lines until the first result, the end of the channel, the
// deadline or data the server refuses. Only a child that loaded a library
// ahead may decline the job.
ChildReport ReadUntilResult(int channel, TGenerateInfo& info, IGeneratorLog& log,
                            const Deadline& deadline, bool mayDecline) {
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
            } else if (type == FrameType::Ready) {
                // The child's word that it got ready; nothing to forward.
            } else if (type == FrameType::Result) {
                // Whatever else comes (a forked copy of the child, a helper
                // writing on the channel) is never read.
                report.outcome = ApplyResult(in, info);
                return report;
            } else if (type == FrameType::Declined && mayDecline) {
                report.declined = true;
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

struct ChildRun {
    ChildReport report;
    int status = 0;  // the wait status of a child that ended without a result
};

// Runs the job on child and gives the child back to the pool, in every case:
// the pool reaps it and starts the next one.
ChildRun RunOnChild(GeneratorChildPool& pool, std::unique_ptr<WarmGeneratorChild> taken,
                    const std::string& request, TGenerateInfo& info, IGeneratorLog& log,
                    const Deadline& deadline) {
    const auto giveBack = [&pool](WarmGeneratorChild* child) {
        pool.Return(std::unique_ptr<WarmGeneratorChild>(child));
    };
    const std::unique_ptr<WarmGeneratorChild, decltype(giveBack)> child(taken.release(), giveBack);
    const int channel = child->Channel();
    // A child that died early shows up below as an end without a result.
    SendFrame(channel, FrameType::Request, request, deadline);

    ChildRun run;
    run.report = ReadUntilResult(channel, info, log, deadline, child->Preloaded().has_value());
    if (run.report.ended && !child->Process().WaitForExit(deadline)) {
        run.report.timedOut = true;  // closed its channel but went on running
    }
    child->CloseChannel();
    // After a result (or a refusal) the group is killed now and the child
    // reaped in the background; without one its exit status tells what
    // happened.
    if (run.report.outcome || run.report.declined) {
        child->Process().Kill();
    } else {
        run.status = child->Process().End();
    }
    return run;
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
    RunInGeneratorChild(GeneratorChildPool::Shared(), kind, info, plugName, environment, log,
                        timeout);
}

void PrepareGeneratorChild(GeneratorKind kind, const std::string& plugName,
                           const GeneratorEnvironment& environment) {
    try {
        GeneratorChildPool::Shared().Prepare(WarmChildConfigFor(kind, environment),
                                             JobLibrary(kind, plugName, environment));
    } catch (const Error&) {
        // No child to find: the job reports it.
    }
}

void RunInGeneratorChild(GeneratorChildPool& pool, GeneratorKind kind, TGenerateInfo& info,
                         const std::string& plugName, const GeneratorEnvironment& environment,
                         IGeneratorLog& log, std::chrono::seconds timeout) {
    const Deadline deadline = timeout > std::chrono::seconds::zero()
                                  ? Deadline(DeadlineClock::now() + timeout)
                                  : std::nullopt;
    const std::string who = "Proces generatora " + Describe(kind, plugName);
    const WarmChildConfig config = WarmChildConfigFor(kind, environment);
    const std::optional<PluginLibrary> library = JobLibrary(kind, plugName, environment);
    PayloadWriter request;
    WriteRequest(request, GeneratorRequest{kind, plugName, environment}, info);

    BoundedLog bounded(log, Describe(kind, plugName));
    ChildRun run =
        RunOnChild(pool, pool.Take(config, library), request.Data(), info, bounded, deadline);
    if (run.report.declined) {
        // The library its child loaded ahead is not the one the job loads
        // now (its file changed): a child that loads it for the job runs it.
        run = RunOnChild(pool, pool.Take(config), request.Data(), info, bounded, deadline);
    }
    bounded.Finish();
    const ChildReport& report = run.report;
    if (report.timedOut) {
        throw Error(who + " przekroczył limit czasu " + std::to_string(timeout.count()) +
                    " s i został zakończony");
    }
    if (!report.protocolError.empty()) {
        throw Error(who + " został zakończony: " + report.protocolError);
    }
    if (!report.outcome) {
        throw Error(EndWithoutResult(who, run.status));
    }
    if (!report.outcome->ok) {
        throw Error(report.outcome->message);
    }
}

}  // namespace zz
