#pragma once
// The headless server run as a separate process in a program folder of the
// test's, in a process group of its own, its output kept in a file.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zz::test {

// How a server is started besides its folder and arguments.
struct ServerOptions {
    // "KEY=value" set for the program after the test's own; "KEY=" removes
    // KEY (ZAVUZADA_EVENT_NAME= gives the program its own wake-up event).
    std::vector<std::string> environment{};
    // The user the program runs as (uid and gid); 0: the test's own. The
    // program folder must be that user's.
    uid_t user = 0;
    // Its group, when not the number of user (a service's account).
    gid_t group = 0;
};

class ServerProcess {
public:
    // name tells servers apart: their lock folders and wake-up events differ,
    // as on two computers. input goes to the program's standard input.
    ServerProcess(const std::string& home, const std::string& name,
                  const std::vector<std::string>& args = {}, const std::string& input = "",
                  const ServerOptions& options = {});
    ~ServerProcess();  // SIGKILL to the group when still running
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    pid_t Pid() const { return pid_; }
    void Signal(int signal) const;       // the program alone
    void SignalGroup(int signal) const;  // its whole process group
    // The exit code once it ended within the limit; -signal when killed.
    std::optional<int> Wait(std::chrono::milliseconds limit);
    std::string Output() const;

private:
    std::string log_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs the server with args to its end and returns the exit code and output.
struct CommandResult {
    int code = -1;
    std::string output;
};
CommandResult RunServerCommand(const std::string& home, const std::vector<std::string>& args,
                               const std::string& input = "", const ServerOptions& options = {});

}  // namespace zz::test
