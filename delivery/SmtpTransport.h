#pragma once
// Delivery of one finished MIME message over SMTP with libcurl: plain TCP,
// 2000 ms to connect, EHLO (HELO when refused), AUTH LOGIN when a user is set
// and the server offers LOGIN, MAIL FROM, one RCPT TO per recipient, DATA.
#include <string>
#include <vector>

namespace zz {

struct SmtpServer {
    std::string host;
    int port = 0;      // 0 or less: 25
    std::string user;  // empty: no AUTH
    std::string password;
};

constexpr long kSmtpConnectTimeoutMs = 2000;

// message: the whole message with CRLF line ends. Throws zz::Error with the
// server's reply text or libcurl's message (never the password).
void SendSmtp(const SmtpServer& server, const std::string& from,
              const std::vector<std::string>& recipients, const std::string& message);

}  // namespace zz
