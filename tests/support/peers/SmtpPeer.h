#pragma once
// The SMTP test server (smtp_peer.py) on 127.0.0.1 with its own message folder.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/peers/PeerProcess.h"
#include "tests/support/peers/TempFolder.h"

namespace zz::test {

struct SmtpPeerOptions {
    std::string auth{};  // AUTH mechanisms offered: "" none, "LOGIN", "LOGIN,PLAIN", "PLAIN"
    std::string user{};  // the one accepted login
    std::string password{};
    std::vector<std::string> refuseRecipients{};  // answered with refuseCode
    int refuseCode = 550;                         // a 4xx code asks to try again later
    int port = 0;                                 // 0: a free port
    bool noEhlo = false;                          // EHLO answered with 502 (HELO fallback)
    // "starttls": offers STARTTLS; "implicit": SMTPS; "starttls-broken": offers
    // STARTTLS and answers the handshake with plain text
    std::string tls = "none";
    std::string cert{};  // PEM chain and key for tls
    std::string key{};
    double greetingDelay = 0;  // seconds before each connection's greeting
    double replyDelay = 0;     // seconds before each message is answered (and stored)
    bool hold = false;         // messages are answered only after Release()
};

struct ReceivedMail {
    std::string mailFrom;
    std::vector<std::string> rcptTo;
    std::string authMechanism;  // empty when the client did not log in
    std::string authUser;
    std::string authPassword;
    bool authOverTls = false;  // the login came inside TLS
    std::string data;          // the message bytes as received after DATA
    std::string emlPath;       // the file that holds them (for ParseMail)
    std::string queueId;       // named in the peer's reply "250 2.0.0 Ok: queued as <queueId>"
};

class SmtpPeer {
public:
    explicit SmtpPeer(const SmtpPeerOptions& options = {});

    int Port() const { return process_->Port(); }
    const std::string& Folder() const { return folder_.Path(); }
    // Accepted messages in the order of arrival.
    std::vector<ReceivedMail> Messages() const;
    // "EHLO x", "HELO x", "AUTH LOGIN user", "MAIL FROM:a", "RCPT TO:b", "DATA".
    std::vector<std::string> Commands() const;
    // Those of Commands() that came inside TLS.
    std::vector<std::string> CommandsOverTls() const;
    // Messages that arrived, answered or not (the DATA commands seen).
    std::size_t Arrived() const;
    // A peer started with hold answers the messages held and all later ones.
    void Release();

private:
    TempFolder folder_{"zz-smtp"};
    std::unique_ptr<PeerProcess> process_;
};

}  // namespace zz::test
