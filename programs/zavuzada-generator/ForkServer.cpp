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
            // The child itself tells the server who it is: a fork server
            // that dies right after the fork cannot leave it unknown.
            PayloadWriter self;
            self.U32(static_cast<std::uint32_t>(::getpid()));
            if (!SendFrame(control, FrameType::Forked, self.Data())) {
                _exit(3);
            }
            return;
        }
        // Without a child (the fork failed) the channel closes here: the
        // server reads its end.
    }
}

}  // namespace zz
