#pragma once
// A mail job against a real SMTP peer: the global account points at the peer.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "config/Config.h"
#include "tests/delivery/DeliveryFixture.h"
#include "tests/support/peers/MailParse.h"
#include "tests/support/peers/SmtpPeer.h"

namespace zz::delivery_test {

// A port on 127.0.0.1 that accepts connections (the kernel completes them)
// but never says a word.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port on 127.0.0.1 that never completes a TCP connect, as a host that
// does not answer: its accept queue is full, so the kernel drops every
// further connection request.
class UnansweringListener {
public:
    UnansweringListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        for (int& filler : fillers_) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        }
    }
    ~UnansweringListener() {
        for (const int filler : fillers_)
            ::close(filler);
        ::close(fd_);
    }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int fillers_[2] = {-1, -1};
    int port_ = 0;
};

// A port on 127.0.0.1 with nobody listening.
inline int ClosedPort() {
    SilentListener probe;
    return probe.Port();  // closed again when probe goes
}

// The job's module sends through a mail server of its own on 127.0.0.1.
inline void UseModuleServer(TJobInfo& job, int port, const std::string& user,
                            const std::string& password) {
    job.SmtpDedicated = 1;
    SetField(job.SmtpHost, "127.0.0.1");
    job.SmtpPort = port;
    SetField(job.SmtpEmail, "modul@firma.pl");
    SetField(job.SmtpUser, user);
    SetField(job.SmtpPass, password);
}

inline ConfigValues Globals(int port, const std::string& from = "biuro@firma.pl",
                            const std::string& user = "", const std::string& password = "") {
    ConfigValues v;
    v.smtpsrv = "127.0.0.1";
    v.smtpport = port;
    v.smtpfrom = from;
    v.smtplogin = user;
    v.smtppass = password;
    return v;
}

}  // namespace zz::delivery_test
