#pragma once
// The generator child as the server holds it: started in a process group of
// its own, so that a signal sent to the server's group (a terminal's Ctrl+C,
// a service manager) does not reach it, and so that the child together with
// whatever a plugin started can be ended at once. The object always ends
// the group and reaps the child: nothing of a job outlives it.
#include <sys/types.h>

#include <optional>
#include <string>

#include "generators/child/Frames.h"

namespace zz {

class GeneratorChildProcess {
public:
    // Starts executable with the server's process id as its argument and
    // channel as its descriptor 3. Throws zz::Error.
    GeneratorChildProcess(const std::string& executable, int channel);
    // Takes on a child of this process that a fork server forked for it
    // (as its sibling: it is this process's child). The child leads a new
    // group before this returns: it sets that itself too, whichever of the
    // two comes first.
    explicit GeneratorChildProcess(pid_t forked);
    ~GeneratorChildProcess();  // End()
    GeneratorChildProcess(const GeneratorChildProcess&) = delete;
    GeneratorChildProcess& operator=(const GeneratorChildProcess&) = delete;

    pid_t Pid() const { return pid_; }

    // Waits until the child has ended on its own (it is not reaped yet);
    // false when it still runs at the deadline.
    bool WaitForExit(const Deadline& deadline);

    // Kills the process group (SIGKILL) without reaping the child: its id
    // stays taken until End().
    void Kill();

    // Kills the process group (SIGKILL) and reaps the child; returns its wait
    // status (-1 when unknown). The group is killed before the child is
    // reaped, so its id cannot have been handed to another process.
    int End();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace zz
