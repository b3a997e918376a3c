#pragma once
// A TCP proxy of the tests' own between a program and a server, which can cut
// the link the two ways a network fails: Drop closes every connection and
// refuses new ones (a server or router that says so), BlackHole stops
// forwarding without closing anything and leaves new connections unanswered
// (packets dropped on the way). Forward carries bytes again.
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zz::test {

class TcpProxy {
public:
    enum class Mode { Forward, Drop, BlackHole };

    // Listens on listenHost at each port of ports (0: a free one) and forwards
    // to targetHost at the same port (or targetPort with one port). Throws
    // std::runtime_error when it cannot listen.
    TcpProxy(const std::string& listenHost, int listenPort, const std::string& targetHost,
             int targetPort);
    TcpProxy(const std::string& listenHost, const std::vector<int>& ports,
             const std::string& targetHost);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    // A proxy on port 3050 of the first free loopback address from
    // 127.0.0.100 on, forwarding to the local Firebird server: the programs
    // reach the database through "that address:path" and probe that address's
    // port 3050. Event connections, which go to the server's auxiliary port,
    // do not pass: a program behind it hears no database events and polls.
    static std::unique_ptr<TcpProxy> ForFirebird();

    const std::string& Host() const;
    int Port() const;         // the first listening port
    void SetMode(Mode mode);  // takes effect before it returns
    Mode GetMode() const;
    // Connections accepted since the start (each attach or probe is one).
    int Accepted() const;

private:
    TcpProxy(const std::string& listenHost, const std::vector<std::pair<int, int>>& ports,
             const std::string& targetHost);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zz::test
