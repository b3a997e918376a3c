/*
 * Starts a Python test peer as a child process and waits for it to announce its listening port,
 * then tears it down again. The constructor builds argv from the interpreter, the script under
 * ZZ_PEERS_SCRIPT_DIR and the caller's arguments. It wires two pipes: one carries the child's
 * stdout back for the port line, the other is the child's stdin, held open as a lifeline. ReadPort
 * then reads the port under a 15 s deadline. Stop runs from the destructor and after a failed
 * start: it closes the lifeline, sends SIGTERM, and falls back to SIGKILL.
 */
#include "tests/support/peers/PeerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Passed to posix_spawn so the child inherits the whole environment of the test process.
extern char** environ;

namespace zz::test {
namespace {

constexpr int kReadyTimeoutMs = 15000;

// An empty ZZ_PYTHON counts as unset.
std::string PythonPath() {
    const char* over = std::getenv("ZZ_PYTHON");
    return over && *over ? over : "/usr/bin/python3";
}

// Reads the child's stdout until the "PORT <n>" line; returns 0 on timeout or EOF.
int ReadPort(int fd) {
    // Everything read so far is kept, so a "PORT " line split across two reads is still found.
    std::string text;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeoutMs);
    while (true) {
        // The remaining time is recomputed on each turn, so repeated or interrupted polls never
        // stretch the total wait past the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            return 0;
        pollfd p{fd, POLLIN, 0};
        // A timed-out or failed poll loops back, and the next deadline check ends the wait.
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[256];
        ssize_t n = read(fd, buffer, sizeof buffer);
        // EOF means the child exited or closed stdout, and a read error means the same thing here:
        // no port will come.
        if (n <= 0)
            return 0;
        text.append(buffer, static_cast<std::size_t>(n));
        auto pos = text.find("PORT ");
        // Waiting for the newline keeps a number cut mid-read from being taken early. For example,
        // "PORT 54" followed by "321\n" gives 54321, not 54.
        if (pos != std::string::npos && text.find('\n', pos) != std::string::npos)
            return std::atoi(text.c_str() + pos + 5);
    }
}

}  // namespace

PeerProcess::PeerProcess(const std::string& script, const std::vector<std::string>& args) {
    // O_CLOEXEC keeps these ends out of other children; adddup2 still gives this child its own
    // copy without the flag.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> argv{PythonPath(), std::string(ZZ_PEERS_SCRIPT_DIR) + "/" + script};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--exit-on-stdin-eof");
    // raw points into the strings of argv, which must stay unchanged until posix_spawn returns.
    std::vector<char*> raw;
    for (auto& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);

    // The child's stdin is a pipe whose write end only this object holds: when
    // the test process dies, however it dies, the peer reads EOF and exits.
    int life[2];
    // The first pipe is closed here because nothing else would close it after the throw.
    if (pipe2(life, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptor 0 becomes the lifeline's read end and descriptor 1 the stdout pipe's
    // write end; stderr is inherited.
    posix_spawn_file_actions_adddup2(&actions, life[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // posix_spawn does no PATH search, so raw[0] must be a usable path.
    int rc = posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without closing fds[1] here, ReadPort would never see EOF if the child died. Without closing
    // life[0], the child would never see EOF on stdin.
    close(fds[1]);
    close(life[0]);
    lifeline_ = life[1];
    if (rc != 0) {
        close(fds[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0] + " " + argv[1]);
    }
    port_ = ReadPort(fds[0]);
    close(fds[0]);  // the peers print nothing more on stdout
    if (port_ <= 0) {
        // The destructor does not run when a constructor throws, so the child is stopped
        // explicitly.
        Stop();
        throw std::runtime_error("test peer " + script + " did not report its port");
    }
}

PeerProcess::~PeerProcess() {
    Stop();
}

void PeerProcess::Stop() {
    // Both fields are reset to -1, so calling Stop again or destroying the object after a failed
    // start does nothing more.
    if (lifeline_ >= 0) {
        close(lifeline_);
        lifeline_ = -1;
    }
    // Guards against kill with pid 0 or -1, which would signal a whole process group or every
    // process.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // 100 polls of 50 ms give the 5 s grace period, and waitpid reaps the child so no zombie
    // remains.
    for (int i = 0; i < 100; ++i) {  // up to 5 s
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// For a missing file the stream starts out failed, so the result is empty. A last line without a
// newline is still returned, and a trailing '\r' is kept.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// A missing file gives an empty string, and binary mode keeps CR LF bytes as written.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace zz::test
