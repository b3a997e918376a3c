#pragma once
// A process of another local user, as a hostile neighbour on the same
// computer: forked from the test (which runs as root), dropped to kOtherUid
// with no groups, it does its work, hands back a text, and keeps whatever it
// holds (sockets, descriptors, locks) until the object is destroyed.
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace zz::test {

inline constexpr uid_t kOtherUid = 54321;

// Whether this process may act as another user (tests skip without it).
inline bool CanActAsOtherUser() {
    return ::geteuid() == 0;
}

class OtherUserProcess {
public:
    explicit OtherUserProcess(const std::function<std::string()>& work) {
        int report[2], release[2];
        if (::pipe(report) != 0 || ::pipe(release) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(release[1]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUid) != 0 ||
                ::setuid(kOtherUid) != 0) {
                ::_exit(1);
            }
            const std::string text = work();
            [[maybe_unused]] const ssize_t n = ::write(report[1], text.data(), text.size());
            ::close(report[1]);
            char byte;
            [[maybe_unused]] const ssize_t r = ::read(release[0], &byte, 1);
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(release[0]);
        release_ = release[1];
        char buffer[4096];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) {
            report_.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(report[0]);
    }
    ~OtherUserProcess() {
        if (release_ >= 0) {
            ::close(release_);
        }
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
        }
    }
    OtherUserProcess(const OtherUserProcess&) = delete;
    OtherUserProcess& operator=(const OtherUserProcess&) = delete;

    // What the work returned; empty when the process could not become the user.
    const std::string& Report() const { return report_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    std::string report_;
};

}  // namespace zz::test
