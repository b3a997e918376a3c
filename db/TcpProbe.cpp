/*
 * Tells whether a host accepts TCP connections within a time budget, and keeps a process-wide
 * table of the latest verdict per host for database probes. ProbeTcp resolves the name and tries
 * each address in turn with non-blocking connects, all sharing one deadline. ProbeDatabaseHost
 * stores its result with a timestamp under a mutex. DatabaseHostFoundDead reads that table to
 * tell, without probing, whether a recent probe failed.
 */
#include "db/TcpProbe.h"

#include <map>
#include <mutex>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zz {

namespace {

struct AddressList {
    addrinfo* head = nullptr;
    ~AddressList() {
        if (head) {
            freeaddrinfo(head);
        }
    }
};

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// An immediate success counts as alive. After EINPROGRESS the socket is polled for writability
// within the time left, and SO_ERROR then decides. The socket is closed on every return.
bool ConnectOne(const addrinfo& address, std::chrono::steady_clock::time_point deadline) {
    Socket socket_;
    socket_.fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        address.ai_protocol);
    if (socket_.fd < 0) {
        return false;
    }
    if (connect(socket_.fd, address.ai_addr, address.ai_addrlen) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    for (;;) {
        // Rounded down to whole milliseconds, so less than 1 ms left counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{socket_.fd, POLLOUT, 0};
        const int ready = poll(&entry, 1, int(left.count()));
        // An interrupted poll retries with the remaining time recomputed.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        int error = 0;
        socklen_t length = sizeof error;
        return getsockopt(socket_.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
}

// Counts every ProbeTcp call, including those that fail at once on an empty host.
std::atomic<unsigned long> probeCount{0};

}  // namespace

unsigned long TcpProbeCount() {
    return probeCount.load();
}

namespace {

struct ProbeVerdict {
    std::chrono::steady_clock::time_point at;
    bool alive = true;
};
std::mutex g_verdictLock;
std::map<std::string, ProbeVerdict> g_verdicts;

}  // namespace

// The timestamp is taken after the probe, so a verdict's age counts from its end; each probe
// replaces the host's previous verdict.
bool ProbeDatabaseHost(const std::string& host) {
    const bool alive = ProbeTcp(host, kFirebirdPort, kDatabaseProbeTimeout);
    std::lock_guard guard(g_verdictLock);
    g_verdicts[host] = {std::chrono::steady_clock::now(), alive};
    return alive;
}

// A host never probed, or last found alive, is not dead. Example: with maxAge 1 s, a failure 1.5 s
// ago gives false.
bool DatabaseHostFoundDead(const std::string& host, std::chrono::milliseconds maxAge) {
    std::lock_guard guard(g_verdictLock);
    const auto it = g_verdicts.find(host);
    return it != g_verdicts.end() && !it->second.alive &&
           std::chrono::steady_clock::now() - it->second.at < maxAge;
}

bool ProbeTcp(const std::string& host, int port, std::chrono::milliseconds timeout) {
    ++probeCount;
    // The deadline starts before name resolution; getaddrinfo itself is not bounded by it, but the
    // time it takes is taken from the connects.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (host.empty()) {
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    AddressList list;
    // AI_NUMERICSERV: the port is passed as digits, so no service lookup is made.
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list.head) != 0) {
        return false;
    }
    for (const addrinfo* address = list.head; address; address = address->ai_next) {
        // Example: if the first address uses the whole budget, no further address is tried.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        if (ConnectOne(*address, deadline)) {
            return true;
        }
    }
    return false;
}

}  // namespace zz
