#pragma once
// A generator child that loaded the PHP module and forks the script
// children from there: a child forked so finds the module loaded and bound
// instead of starting the program and loading the module anew, which is
// most of what a script child costs the machine. Each forked child is
// still a fresh process of its own that starts its own PHP runtime; no
// script ever runs in the fork server. It forks them as this process's
// children (CLONE_PARENT), so that the server holds them exactly like
// children it started itself: their group, their end, their exit status.
#include <sys/stat.h>
#include <sys/types.h>

#include <memory>

#include "generators/child/ChildProcess.h"
#include "generators/child/FileDescriptor.h"
#include "generators/child/WarmGeneratorChild.h"

namespace zz {

class ScriptForkServer {
public:
    // Starts the fork server for script children of config and waits until
    // it has loaded the module. Throws zz::Error.
    explicit ScriptForkServer(WarmChildConfig config);
    ScriptForkServer(const ScriptForkServer&) = delete;
    ScriptForkServer& operator=(const ScriptForkServer&) = delete;
    ~ScriptForkServer() = default;  // closes the control socket, ends the group

    pid_t Pid() const { return process_->Pid(); }

    // Whether it may fork the children of config: started for it, still
    // running, and the program and module files are the ones it loaded.
    bool Serves(const WarmChildConfig& config);

    // Forks a script child with theirs as its descriptor 3 and returns it
    // once it has reported on ours; nullptr when the fork server failed (it
    // is not used again).
    std::unique_ptr<GeneratorChildProcess> Fork(int ours, FileDescriptor theirs);

private:
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        off_t size = 0;
        bool operator==(const FileStamp& other) const;
    };
    static FileStamp Stamp(const std::string& path);
    std::string ModulePath() const;

    WarmChildConfig config_;
    FileStamp executable_;
    FileStamp module_;
    FileDescriptor control_;
    std::unique_ptr<GeneratorChildProcess> process_;
    bool failed_ = false;
};

}  // namespace zz
