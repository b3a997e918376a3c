/*
 * Collects what a server tells its notification socket and answers questions about it. Every query
 * goes through Messages, which under one lock drains whatever datagrams wait into a list kept
 * across calls, so States, State and Told all see every message since construction.
 */
#include "tests/programs/NotifySocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

namespace zz::test {

// The socket is non-blocking so that Messages can drain it without waiting; a path as long as
// sun_path or longer is refused, because the zeroed address must keep a terminating NUL.
NotifySocket::NotifySocket(std::string path) : path_(std::move(path)) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd_ < 0 || path_.size() >= sizeof address.sun_path) {
        throw std::runtime_error("notify socket " + path_);
    }
    path_.copy(address.sun_path, path_.size());
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        throw std::runtime_error("bind " + path_);
    }
}

NotifySocket::~NotifySocket() {
    ::close(fd_);
    ::unlink(path_.c_str());
}

std::vector<std::string> NotifySocket::Messages() {
    std::lock_guard guard(lock_);
    char buffer[4096];
    for (;;) {
        // When nothing is waiting on the non-blocking socket, recv returns -1 and the loop ends.
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0) {
            break;
        }
        const std::string message(buffer, static_cast<std::size_t>(n));
        // Only the exact message "WATCHDOG=1" is dropped; a watchdog line sent together with other
        // lines is kept.
        if (message != "WATCHDOG=1") {
            messages_.push_back(message);
        }
    }
    return messages_;
}

std::vector<std::string> NotifySocket::States() {
    std::vector<std::string> states;
    for (const std::string& message : Messages()) {
        std::istringstream lines(message);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("STATUS=", 0) == 0) {
                // Takes what follows the 7 characters of "STATUS=", so the message
                // "READY=1\nSTATUS=Gotowy" yields "Gotowy".
                states.push_back(line.substr(7));
            }
        }
    }
    return states;
}

std::string NotifySocket::State() {
    const std::vector<std::string> states = States();
    return states.empty() ? std::string() : states.back();
}

bool NotifySocket::Told(const std::string& line) {
    for (const std::string& message : Messages()) {
        std::istringstream lines(message);
        for (std::string each; std::getline(lines, each);) {
            // A line must match whole; a prefix does not count.
            if (each == line) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace zz::test
