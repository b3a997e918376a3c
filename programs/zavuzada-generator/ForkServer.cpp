#include "programs/zavuzada-generator/ForkServer.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "generators/child/FileDescriptor.h"
#include "generators/child/Frames.h"
#include "generators/child/PassedDescriptor.h"
#include "generators/php/PhpEngine.h"

namespace zz {

void ServeForks(int control) {
    LoadPhpEngineModule();
    if (!SendFrame(control, FrameType::Ready)) {
        _exit(3);
    }
    for (;;) {
        FileDescriptor channel =
            ReceiveDescriptor(control, static_cast<std::uint8_t>(FrameType::Fork));
        if (channel.Get() < 0) {
            _exit(0);  // the server is done with us, or gone
        }
        // A sibling rather than a child: the server waits for it, reaps it
        // and ends it with its group as any child it starts itself, and it
        // dies with the server's thread, not with this process.
        const long pid =
            ::syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
        if (pid == 0) {
            ::setpgid(0, 0);
            if (::dup2(channel.Get(), control) < 0) {
                _exit(2);
            }
            channel.Close();
            ::fcntl(control, F_SETFD, FD_CLOEXEC);
            return;
        }
        channel.Close();
        PayloadWriter forked;
        forked.U32(pid > 0 ? static_cast<std::uint32_t>(pid) : 0);
        if (!SendFrame(control, FrameType::Forked, forked.Data())) {
            _exit(3);
        }
    }
}

}  // namespace zz
