/*
 * Starts the server program as a child process and follows it until it ends. The constructor makes
 * a lock folder for the name and a pipe, then forks. The child takes a process group of its own,
 * reads the pipe as standard input, writes standard output and error to a fresh log file, gets its
 * environment and optionally another user, and then executes the program. The parent writes the
 * input into the pipe and closes it, so the program reads end of file after it. Wait polls waitpid
 * and keeps the status once seen. The destructor uses that status to decide whether the group
 * still needs SIGKILL. RunServerCommand combines these for commands that run to their end.
 */
#include "tests/programs/ServerProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/support/peers/PeerProcess.h"

namespace zz::test {

namespace {
// Counts the servers started by this test process, so two servers of one name in one test still
// get their own log file and event name.
int g_counter = 0;
}

ServerProcess::ServerProcess(const std::string& home, const std::string& name,
                             const std::vector<std::string>& args, const std::string& input,
                             const ServerOptions& options) {
    // For example, the third server started by process 4242 under the name "first" gets the tag
    // "first-4242-3".
    const std::string tag =
        name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++g_counter);
    log_ = home + "server-" + tag + ".log";
    // The lock folder depends only on home and name, so servers of the same name share it. If the
    // folder already exists, mkdir fails and that failure is ignored, so the folder is reused.
    const std::string lockDir = home + "lock-" + name + "/";
    ::mkdir(lockDir.c_str(), 0700);
    // Without this chown, a program that runs as options.user could not write into a folder that
    // the test's own user created. When no group is given, the group number defaults to the user
    // number.
    if (options.user != 0 && ::chown(lockDir.c_str(), options.user,
                                     options.group != 0 ? options.group : options.user) != 0) {
        throw std::runtime_error("chown " + lockDir);
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe");
    }
    std::vector<std::string> argStrings{ZZ_SERVER_PROGRAM};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork");
    }
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::dup2(pipeFds[0], 0);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // O_TRUNC empties a log left by an earlier run, so Output shows only this run.
        const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::setenv("ZAVUZADA_HOME", home.c_str(), 1);
        ::setenv("ZAVUZADA_LOCK_DIR", lockDir.c_str(), 1);
        ::setenv("ZAVUZADA_EVENT_NAME", ("/zz-server-" + tag).c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        for (const std::string& entry : options.environment) {
            const std::size_t eq = entry.find('=');
            // For "KEY=", eq + 1 equals the size, so KEY is removed instead of being set to an
            // empty value.
            if (eq + 1 == entry.size()) {
                ::unsetenv(entry.substr(0, eq).c_str());
            } else {
                ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
            }
        }
        // The order is setgroups, then setgid, then setuid, because after setuid the process may
        // no longer change its groups. Exit code 126 tells a failed switch of user apart from a
        // failed execv, which gives 127.
        const gid_t group = options.group != 0 ? options.group : options.user;
        if (options.user != 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(options.user) != 0)) {
            ::_exit(126);
        }
        // The test's own blocked signals must not carry over.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        std::vector<char*> argv;
        for (auto& a : argStrings) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::setpgid(pid_, pid_);  // also from here, so no signal can come too early
    ::close(pipeFds[0]);
    // The whole input goes in one write. Closing the write end afterwards gives the program end of
    // file even when the input is empty.
    if (!input.empty()) {
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], input.data(), input.size());
    }
    ::close(pipeFds[1]);
}

ServerProcess::~ServerProcess() {
    // Only Wait sets status_. A server that was never seen to end is killed with its whole group
    // and then reaped, so no child outlives the object.
    if (!status_) {
        ::kill(-pid_, SIGKILL);
        Wait(std::chrono::seconds(10));
    }
}

void ServerProcess::Signal(int signal) const {
    ::kill(pid_, signal);
}

void ServerProcess::SignalGroup(int signal) const {
    ::kill(-pid_, signal);
}

// Polls every 20 ms until the deadline. Once status_ is set, later calls return it without calling
// waitpid again. A plain exit with 78 gives 78; death by SIGKILL gives -9; still running at the
// deadline gives an empty result.
std::optional<int> ServerProcess::Wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

std::string ServerProcess::Output() const {
    return ReadWholeFile(log_);
}

CommandResult RunServerCommand(const std::string& home, const std::vector<std::string>& args,
                               const std::string& input, const ServerOptions& options) {
    ServerProcess server(home, "command", args, input, options);
    const std::optional<int> code = server.Wait(std::chrono::seconds(60));
    // When the program has not ended within 60 s, the code is -1000. The output is read before the
    // destructor kills the group.
    return {code.value_or(-1000), server.Output()};
}

}  // namespace zz::test
