// zavuzada-generator: runs one job's generator apart from the server. The
// server starts it with its own process id as the only argument, ahead of
// the job, and talks on descriptor 3: what to get ready for in (a script
// child starts the PHP runtime then), a word that it is ready out; for a
// native job under way, the plugin library to load ahead in, another word
// out; then one request in, log lines and one result out (or, when the job
// is not for the library loaded ahead, a refusal). Whatever the plugin does
// to this process (crash, exit, hang, fork), the server goes on: it reads up
// to the first result only, and ends this process's group. Started as the
// fork server of script children instead, it forks each of them from here
// (ForkServer.h); a forked child goes on as if started for its job.
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "base/Error.h"
#include "generators/GeneratorLog.h"
#include "generators/RunGenerator.h"
#include "generators/child/BoundedLog.h"
#include "generators/child/Frames.h"
#include "generators/child/GeneratorRequest.h"
#include "generators/native/PreloadedPlugin.h"
#include "generators/php/ScriptPlugin.h"
#include "programs/zavuzada-generator/ForkServer.h"

namespace {

constexpr int kChannel = 3;

// This process; a copy a plugin forks has another id and never writes on
// the channel, so that its frames cannot mix with ours or stand in for our
// result.
pid_t g_self = 0;

bool IsForkedCopy() {
    return ::getpid() != g_self;
}

// Ends together with the server, whatever the plugin is doing. false when
// the server is already gone (this process was handed to another parent).
bool FollowServer(pid_t server) {
    g_self = ::getpid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    return ::getppid() == server;
}

// Log lines travel back to the server as frames, in the order written, cut
// to the length the server keeps.
class ChannelLog final : public zz::IGeneratorLog {
public:
    void Add(const std::string& message, char kind) override {
        zz::PayloadWriter out;
        out.U8(static_cast<std::uint8_t>(kind));
        out.Text(zz::CutLogText(message));
        Send(zz::FrameType::Log, out);
    }
    void Error(const std::string& source, const std::string& message) override {
        zz::PayloadWriter out;
        out.Text(zz::CutLogText(source, zz::kMaxLogSourceChars));
        out.Text(zz::CutLogText(message));
        Send(zz::FrameType::LogError, out);
    }

private:
    static void Send(zz::FrameType type, const zz::PayloadWriter& out) {
        if (IsForkedCopy()) {
            return;
        }
        if (!zz::SendFrame(kChannel, type, out.Data())) {
            _exit(3);  // the server is gone
        }
    }
};

// Whether the server's request is there already, unread.
bool RequestWaiting() {
    char type = 0;
    return ::recv(kChannel, &type, 1, MSG_PEEK | MSG_DONTWAIT) == 1 &&
           type == static_cast<char>(zz::FrameType::Request);
}

// Grows the heap while the child waits and keeps it: a job's blocks, also
// the large ones of a record of many positions, then come from pages already
// mapped. Each page a fresh process touches first costs it a fault, about as
// much as the rest of taking a record apart.
void GrowHeapAhead() {
    constexpr std::size_t kAhead = 1 << 20;  // a record of some 500 positions
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    char* const block = static_cast<char*>(std::malloc(kAhead));
    if (block == nullptr) {
        return;
    }
    volatile char* const pages = block;  // touched for real
    for (std::size_t at = 0; at < kAhead; at += 4096) {
        pages[at] = 0;
    }
    std::free(block);
}

// Ends this process after its answer to the server. It waits for the server
// to end its group rather than ending itself: the server goes on with the
// answer at once instead of after this process's teardown, and as a batch
// process the child does not take the CPU from the server when it is woken
// to die. It ends by itself when the server closes the channel.
[[noreturn]] void EndAfterAnswer(bool sent) {
    if (sent) {
        const sched_param none{};
        ::sched_setscheduler(0, SCHED_BATCH, &none);
        for (;;) {
            char byte;
            const ssize_t got = ::read(kChannel, &byte, 1);
            if (got == 0 || (got < 0 && errno != EINTR)) {
                break;
            }
        }
    }
    _exit(sent ? 0 : 3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const pid_t server = static_cast<pid_t>(std::atol(argv[1]));
    if (!FollowServer(server)) {
        return 2;
    }
    // Only the standard descriptors and the channel: nothing else the server
    // had open (database sockets, the instance lock) is a plugin's business.
    if (::close_range(kChannel + 1, ~0U, 0) != 0) {
        for (int fd = kChannel + 1; fd < 1024; ++fd) {
            ::close(fd);
        }
    }
    // Processes a plugin starts must not hold the channel open.
    ::fcntl(kChannel, F_SETFD, FD_CLOEXEC);

    // The server may wait a long time for the next job: a script child
    // gets the PHP runtime ready meanwhile, a native child the plugin
    // library of the job whose document is loading.
    std::optional<zz::ScriptRunner> runner;
    std::optional<zz::PreloadedPlugin> preloaded;
    std::optional<zz::GeneratorKind> prepared;
    bool forked = false;  // by the fork server
    zz::FrameType type;
    std::string payload;
    try {
        for (;;) {
            if (zz::ReceiveFrame(kChannel, type, payload, zz::kMaxRequestPayload) !=
                zz::FrameRead::Frame) {
                return 2;
            }
            zz::PayloadReader in(payload);
            if (type == zz::FrameType::ForkServe && !prepared && !forked) {
                zz::ReadPreparation(in);
                zz::ServeForks(kChannel);
                forked = true;
                if (!FollowServer(server)) {
                    return 2;
                }
                continue;  // the server sends this child what to get ready for
            }
            if (type == zz::FrameType::Prepare && !prepared) {
                const zz::GeneratorPreparation preparation = zz::ReadPreparation(in);
                prepared = preparation.kind;
                if (preparation.kind == zz::GeneratorKind::Script) {
                    runner.emplace(preparation.phpDir);
                }
                // Only while there is time: a child started for a job that
                // is already waiting would make the job wait.
                if (!RequestWaiting()) {
                    GrowHeapAhead();
                    zz::RehearseRequestAndResult();
                }
            } else if (type == zz::FrameType::Preload && prepared == zz::GeneratorKind::Native &&
                       !preloaded) {
                zz::PluginLibrary library = zz::ReadPluginLibrary(in);
                preloaded.emplace(std::move(library.pluginsDir), std::move(library.plugName));
            } else if (type == zz::FrameType::Request) {
                break;
            } else {
                return 2;
            }
            if (!zz::SendFrame(kChannel, zz::FrameType::Ready)) {
                return 3;
            }
        }
    } catch (const std::exception&) {
        return 2;
    }

    zz::RecordImage image;
    zz::GeneratorOutcome outcome;
    ChannelLog log;
    bool recordRead = false;
    try {
        zz::PayloadReader in(payload);
        const zz::GeneratorRequest request = zz::ReadRequest(in, image);
        recordRead = true;
        if (preloaded) {
            // Only the library the job would load now runs here; nothing
            // of the job has run when this child refuses it.
            if (request.kind != zz::GeneratorKind::Native ||
                !preloaded->Serves(request.environment.pluginsDir, request.plugName)) {
                EndAfterAnswer(zz::SendFrame(kChannel, zz::FrameType::Declined));
            }
            preloaded->Run(image.Info());
        } else {
            zz::RunGeneratorHere(request.kind, image.Info(), request.plugName, request.environment,
                                 log, runner ? &*runner : nullptr);
        }
    } catch (const zz::Error& error) {
        outcome = {false, error.what()};
    } catch (const std::exception& error) {
        outcome = {false, error.what()};
    } catch (...) {
        outcome = {false, "Generator zgłosił nieznany wyjątek"};
    }
    if (IsForkedCopy()) {
        _exit(0);  // a plugin's fork came back here: only the original answers
    }

    outcome.message = zz::CutLogText(outcome.message);
    zz::PayloadWriter result;
    zz::WriteResult(result, outcome, recordRead ? &image : nullptr);
    const bool sent = zz::SendFrame(kChannel, zz::FrameType::Result, result);
    // Skip static destructors: nothing of a plugin may run after the result.
    EndAfterAnswer(sent);
}
