#include "generators/child/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/Error.h"
#include "generators/GeneratorChildren.h"

extern char** environ;

namespace zz {
namespace {

// What a generator gets of the server's environment: the search path, the
// user, language and time zone, the folders. Nothing else, so that no secret
// set for the server (a database client's password variable, a service's
// credentials) reaches a plugin.
bool PassedToGenerators(const std::string& entry) {
    static constexpr const char* kNames[] = {
        "PATH",     "HOME", "USER",   "LOGNAME",         "LANG",
        "LANGUAGE", "TZ",   "TMPDIR", "LD_LIBRARY_PATH", "ZAVUZADA_HOME"};
    const std::string name = entry.substr(0, entry.find('='));
    return name.rfind("LC_", 0) == 0 ||
           std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace

GeneratorChildProcess::GeneratorChildProcess(const std::string& executable, int channel) {
    // The child talks on descriptor 3; its standard input and output are
    // /dev/null so that nothing a plugin prints can disturb the server.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel, 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string parentPid = std::to_string(::getpid());
    std::vector<char*> argv = {const_cast<char*>(executable.c_str()),
                               const_cast<char*>(parentPid.c_str()), nullptr};
    // The child starts with default signal handling and nothing blocked,
    // whatever the calling thread has set up, and leads a new process group
    // (setpgid(0, 0) in the child between fork and exec).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (PassedToGenerators(*entry)) {
            environment.push_back(*entry);
        }
    }
    environment.push_back(nullptr);
    const int spawnError = ::posix_spawn(&pid_, executable.c_str(), &actions, &attributes,
                                         argv.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        pid_ = -1;
        throw Error("Nie można uruchomić procesu generatora " + executable + ": " +
                    std::strerror(spawnError));
    }
    CountGeneratorChild();
}

GeneratorChildProcess::GeneratorChildProcess(pid_t forked) : pid_(forked) {
    CountGeneratorChild();
    // Fails only once the child has ended or joined its group already.
    ::setpgid(pid_, pid_);
}

GeneratorChildProcess::~GeneratorChildProcess() {
    End();
}

bool GeneratorChildProcess::WaitForExit(const Deadline& deadline) {
    if (status_) {
        return true;
    }
    for (;;) {
        // WNOWAIT leaves the child a zombie: End() still finds its group.
        siginfo_t info{};
        const int result =
            ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        if (result == 0 && info.si_pid == pid_) {
            return true;
        }
        if (result != 0 && errno != EINTR) {
            return true;  // nothing to wait for: End() reports it
        }
        if (deadline && DeadlineClock::now() >= *deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void GeneratorChildProcess::Kill() {
    if (!status_ && pid_ > 0) {
        ::kill(-pid_, SIGKILL);
    }
}

int GeneratorChildProcess::End() {
    if (status_) {
        return *status_;
    }
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(-pid_, SIGKILL);
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(pid_, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    status_ = reaped == pid_ ? status : -1;
    return *status_;
}

}  // namespace zz
