#pragma once
// A test server run as a child process: started from a script of this folder,
// ready once it printed "PORT <n>", stopped (SIGTERM, then SIGKILL) on destruction.
#include <sys/types.h>
#include <string>
#include <vector>

namespace zz::test {

class PeerProcess {
public:
    // script: file name inside tests/support/peers; throws std::runtime_error
    // when the child does not report its port within 15 s.
    PeerProcess(const std::string& script, const std::vector<std::string>& args);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    int Port() const { return port_; }

private:
    void Stop();

    pid_t pid_ = -1;
    int lifeline_ = -1;  // write end of the child's stdin
    int port_ = 0;
};

// Lines of a text file; an empty list when it does not exist.
std::vector<std::string> ReadLines(const std::string& path);
std::string ReadWholeFile(const std::string& path);

}  // namespace zz::test
