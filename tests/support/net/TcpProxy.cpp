/*
 * Implements TcpProxy with one background thread that owns every socket. Run polls an eventfd, the
 * listening sockets and both ends of each forwarded pair, and copies bytes between the ends while
 * the mode is Forward. The public methods touch only the shared wanted/mode/stop fields under the
 * mutex and then write to the eventfd. The thread answers with Apply, which leaves the old mode
 * and enters the new one, and SetMode waits on the condition variable until the thread reports the
 * switch. In Drop and BlackHole only the eventfd is polled, so bytes on held connections stay
 * unread.
 */
#include "tests/support/net/TcpProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zz::test {

namespace {

// A move-only owner of a descriptor; -1 means empty. Reset or destruction closes the descriptor
// once, and a moved-from Fd is left empty.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd = other.fd;
            other.fd = -1;
        }
        return *this;
    }
    ~Fd() { Reset(); }
    void Reset() {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = -1;
    }
};

// The port is stored in network byte order; a host that is not dotted IPv4 text throws.
sockaddr_in Address(const std::string& host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("TcpProxy: not an IPv4 address: " + host);
    }
    return address;
}

// Returns an empty Fd when socket, bind or listen fails. SO_REUSEADDR lets a port be bound again
// while its earlier connections linger in TIME_WAIT.
Fd Listen(const sockaddr_in& address, int backlog) {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    ::setsockopt(fd.fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd.fd < 0 ||
        ::bind(fd.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.fd, backlog) != 0) {
        return Fd();
    }
    return fd;
}

// A blocking connect to the target; the result is empty when it is refused or fails.
Fd Connect(const sockaddr_in& address) {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.fd < 0 ||
        ::connect(fd.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return Fd();
    }
    return fd;
}

// Whether a non-blocking connect completes within a short time.
bool ConnectsNow(int fd, const sockaddr_in& address) {
    // A loopback connect may complete at once. EINPROGRESS means it is still pending, and any
    // other error means it failed.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    // Waits up to 100 ms for writability, then SO_ERROR tells whether the handshake succeeded.
    // When the accept queue is full the wait runs out and the result is false.
    pollfd entry{fd, POLLOUT, 0};
    if (::poll(&entry, 1, 100) != 1) {
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// Pairs each port with itself, e.g. {3050} becomes {(3050, 3050)}.
std::vector<std::pair<int, int>> SamePorts(const std::vector<int>& ports) {
    std::vector<std::pair<int, int>> pairs;
    for (const int port : ports) {
        pairs.emplace_back(port, port);
    }
    return pairs;
}

// Both ends of one forwarded connection: the accepted client and the proxy's own connection to the
// target. Erasing the pair closes both ends.
struct Pair {
    Fd client;
    Fd server;
};

// One listening port and where its connections go.
struct Route {
    sockaddr_in listenAddress{};
    sockaddr_in target{};
    Fd listener;
};

}  // namespace

struct TcpProxy::Impl {
    std::string host;
    std::vector<Route> routes;
    // Any write to this counter eventfd wakes the poll in Run, and the thread reads it back to
    // clear it.
    Fd control{::eventfd(0, EFD_CLOEXEC)};
    std::vector<Pair> pairs;
    std::vector<Fd> fillers;  // connections that keep a black hole's queue full

    std::mutex lock;
    std::condition_variable changed;
    // wanted is the mode SetMode asked for; mode is the one the thread has applied. Only the
    // thread writes mode, and it does so under the lock so that GetMode and SetMode's wait read it
    // consistently.
    Mode wanted = Mode::Forward;
    Mode mode = Mode::Forward;
    bool stop = false;
    // Atomic because Accepted() reads it from other threads while the proxy thread increments it.
    std::atomic<int> accepted{0};
    std::thread thread;

    void Run() {
        for (;;) {
            // The eventfd is always entry 0, the listeners follow in route order, then a
            // client/server entry for each pair. The index arithmetic below depends on this
            // layout.
            std::vector<pollfd> watched{{control.fd, POLLIN, 0}};
            if (mode == Mode::Forward) {
                for (const Route& route : routes) {
                    watched.push_back({route.listener.fd, POLLIN, 0});
                }
                for (const Pair& pair : pairs) {
                    watched.push_back({pair.client.fd, POLLIN, 0});
                    watched.push_back({pair.server.fd, POLLIN, 0});
                }
            }
            // On EINTR every revents is still 0 from the initializer, so nothing below acts and
            // the loop polls again.
            if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
                return;
            }
            // After a control event the loop starts over, because Apply may have replaced
            // listeners and pairs that the watch list still refers to.
            if (watched[0].revents != 0) {
                uint64_t count = 0;
                [[maybe_unused]] const auto got = ::read(control.fd, &count, sizeof count);
                if (!Apply()) {
                    return;
                }
                continue;
            }
            // In the other modes only the eventfd was watched, so there is nothing else to serve.
            if (mode != Mode::Forward) {
                continue;
            }
            // Pairs accepted below were not polled: they come after these.
            const std::size_t polled = pairs.size();
            for (std::size_t r = 0; r < routes.size(); ++r) {
                if (watched[1 + r].revents != 0) {
                    Accept(routes[r]);
                }
            }
            // Back to front: a closed pair is erased without moving those not yet seen.
            const std::size_t first = 1 + routes.size();
            for (std::size_t i = polled; i-- > 0;) {
                const short fromClient = watched[first + 2 * i].revents;
                const short fromServer = watched[first + 1 + 2 * i].revents;
                // Any revents, including POLLHUP or POLLERR, leads Carry to call recv. End of
                // stream or an error in either direction erases the pair, which closes both of its
                // connections.
                if ((fromClient && !Carry(pairs[i].client.fd, pairs[i].server.fd)) ||
                    (fromServer && !Carry(pairs[i].server.fd, pairs[i].client.fd))) {
                    pairs.erase(pairs.begin() + static_cast<long>(i));
                }
            }
        }
    }

    // Counts every accepted connection, even when the target then refuses. In that case the client
    // Fd closes on return, so the program sees its connection closed at once.
    void Accept(Route& route) {
        Fd client(::accept4(route.listener.fd, nullptr, nullptr, SOCK_CLOEXEC));
        if (client.fd < 0) {
            return;
        }
        ++accepted;
        Fd server = Connect(route.target);
        if (server.fd >= 0) {
            pairs.push_back({std::move(client), std::move(server)});
        }
    }

    // Moves one recv's worth of data (up to 16 KiB) and loops in send until all of it is written.
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. Returns false on
    // end of stream or on any error.
    static bool Carry(int from, int to) {
        char buffer[16384];
        const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t n =
                ::send(to, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += n;
        }
        return true;
    }

    // On the proxy's thread: moves to the wanted mode. False when stopping.
    bool Apply() {
        // Reads wanted under the lock but switches the sockets outside it. notify_all also runs
        // when the mode is unchanged, so a SetMode to the current mode still returns.
        Mode next;
        {
            std::lock_guard guard(lock);
            if (stop) {
                return false;
            }
            next = wanted;
        }
        if (next != mode) {
            Leave();
            Enter(next);
            std::lock_guard guard(lock);
            mode = next;
        }
        changed.notify_all();
        return true;
    }

    // Only BlackHole leaves state behind to undo; Drop's closed listeners are reopened by
    // Enter(Forward).
    void Leave() {
        if (mode != Mode::BlackHole) {
            return;
        }
        // Whatever waits in the queues (the fillers, or a connection that
        // slipped in before a queue was full) is let go.
        fillers.clear();
        for (Route& route : routes) {
            // Accepts and closes each queued connection until a zero-timeout poll shows none left;
            // after that the backlog goes back to 128.
            for (;;) {
                pollfd entry{route.listener.fd, POLLIN, 0};
                if (::poll(&entry, 1, 0) != 1) {
                    break;
                }
                Fd queued(::accept4(route.listener.fd, nullptr, nullptr, SOCK_CLOEXEC));
                if (queued.fd < 0) {
                    break;
                }
            }
            ::listen(route.listener.fd, 128);
        }
    }

    void Enter(Mode next) {
        switch (next) {
            // Reopens the listeners that Drop closed. After BlackHole they are still open, and
            // Leave has already restored their backlog.
            case Mode::Forward:
                for (Route& route : routes) {
                    if (route.listener.fd < 0) {
                        route.listener = Listen(route.listenAddress, 128);
                    }
                }
                break;
            case Mode::Drop:
                // Clearing the pairs closes both ends of every forwarded connection.
                pairs.clear();
                for (Route& route : routes) {
                    route.listener.Reset();  // refused from now on
                }
                break;
            case Mode::BlackHole:
                // Existing pairs stay open but are no longer polled, so their traffic stalls
                // without either side seeing a close.
                for (Route& route : routes) {
                    if (route.listener.fd < 0) {
                        route.listener = Listen(route.listenAddress, 0);
                    }
                    // With the accept queue full the kernel drops new SYNs, so a
                    // connect times out as behind a router that drops packets.
                    ::listen(route.listener.fd, 0);
                    // Up to 8 non-blocking connects are made to fill the queue. The loop stops at
                    // the first one that does not complete within 100 ms. Every filler is kept,
                    // connected or not, so it holds its place until Leave clears fillers.
                    for (int i = 0; i < 8; ++i) {
                        Fd filler(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
                        const bool connected = ConnectsNow(filler.fd, route.listenAddress);
                        fillers.push_back(std::move(filler));
                        if (!connected) {
                            break;
                        }
                    }
                }
                break;
        }
    }
};

// Delegates with a single (listen, target) port pair.
TcpProxy::TcpProxy(const std::string& listenHost, int listenPort, const std::string& targetHost,
                   int targetPort)
    : TcpProxy(listenHost, std::vector<std::pair<int, int>>{{listenPort, targetPort}}, targetHost) {
}

TcpProxy::TcpProxy(const std::string& listenHost, const std::vector<int>& ports,
                   const std::string& targetHost)
    : TcpProxy(listenHost, SamePorts(ports), targetHost) {}

// Each route listens right away, so a failure throws before the thread starts, and impl_ then
// closes the routes already opened. getsockname reads back the port the kernel picked when 0 was
// asked for, and Port() reports that port.
TcpProxy::TcpProxy(const std::string& listenHost, const std::vector<std::pair<int, int>>& ports,
                   const std::string& targetHost)
    : impl_(std::make_unique<Impl>()) {
    impl_->host = listenHost;
    for (const auto& [listenPort, targetPort] : ports) {
        Route route;
        route.listenAddress = Address(listenHost, listenPort);
        route.target = Address(targetHost, targetPort);
        route.listener = Listen(route.listenAddress, 128);
        if (route.listener.fd < 0) {
            throw std::runtime_error("TcpProxy: cannot listen on " + listenHost + ":" +
                                     std::to_string(listenPort));
        }
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        ::getsockname(route.listener.fd, reinterpret_cast<sockaddr*>(&bound), &length);
        route.listenAddress.sin_port = bound.sin_port;
        impl_->routes.push_back(std::move(route));
    }
    // The thread captures this, and the destructor joins it before impl_ is destroyed.
    impl_->thread = std::thread([this] { impl_->Run(); });
}

// stop is set under the lock before the eventfd is written. Apply then sees stop, Run returns, and
// join waits for that.
TcpProxy::~TcpProxy() {
    {
        std::lock_guard guard(impl_->lock);
        impl_->stop = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto put = ::write(impl_->control.fd, &one, sizeof one);
    impl_->thread.join();
}

std::unique_ptr<TcpProxy> TcpProxy::ForFirebird() {
    // Other tests take 127.0.0.2, .3 and .77 for hosts where nothing listens.
    for (int last = 100; last < 250; ++last) {
        const std::string host = "127.0.0." + std::to_string(last);
        try {
            return std::make_unique<TcpProxy>(host, std::vector<int>{3050}, "127.0.0.1");
        } catch (const std::runtime_error&) {
            // Taken by a proxy of another test running beside this one.
        }
    }
    throw std::runtime_error("TcpProxy: no free loopback address for port 3050");
}

const std::string& TcpProxy::Host() const {
    return impl_->host;
}

int TcpProxy::Port() const {
    // Converted back from network byte order.
    return ntohs(impl_->routes.front().listenAddress.sin_port);
}

// The eventfd is written while the lock is held, and the wait then releases the lock. The thread's
// Apply can take it, and the caller returns only once mode equals the request.
void TcpProxy::SetMode(Mode mode) {
    std::unique_lock guard(impl_->lock);
    impl_->wanted = mode;
    const uint64_t one = 1;
    [[maybe_unused]] const auto put = ::write(impl_->control.fd, &one, sizeof one);
    impl_->changed.wait(guard, [&] { return impl_->mode == mode; });
}

TcpProxy::Mode TcpProxy::GetMode() const {
    std::lock_guard guard(impl_->lock);
    return impl_->mode;
}

int TcpProxy::Accepted() const {
    return impl_->accepted;
}

}  // namespace zz::test
