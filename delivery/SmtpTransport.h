#pragma once
// Delivery of one finished MIME message over SMTP with libcurl: 2000 ms to
// connect, TLS at the server's level (STARTTLS before any login, or smtps),
// EHLO (HELO when refused), AUTH LOGIN when a user is set and the server
// offers LOGIN, MAIL FROM, one RCPT TO per recipient, DATA.
#include <string>
#include <vector>

#include "delivery/CurlTls.h"

namespace zz {

struct SmtpServer {
    std::string host;
    int port = 0;      // 0 or less: 25, or 465 for implicit TLS
    std::string user;  // empty: no AUTH
    std::string password;
    TlsSettings tls;
};

struct RefusedRecipient {
    std::string address;
    std::string reply;  // the server's text, without its code
};

constexpr long kSmtpConnectTimeoutMs = 2000;

struct SmtpResult {
    std::vector<RefusedRecipient> refused;
    // The server's final reply to the end of DATA with its code
    // ("250 2.0.0 Ok: queued as 4BX1"); the lines of a multi-line reply
    // joined by blanks.
    std::string reply;
};

// message: the whole message with CRLF line ends. The message goes to every
// recipient that the server accepts; each refused one gets an error line in
// the event log (source "TExportSenderMail") and is returned with the
// server's reply to the message. A failed
// dialogue throws zz::DeliveryError with the server's reply text, the TLS
// failure or libcurl's message (never the password), also when the server
// refuses every recipient; a server or address that is not usable, zz::Error.
SmtpResult SendSmtp(const SmtpServer& server, const std::string& from,
                    const std::vector<std::string>& recipients, const std::string& message);

// The dialogue of SendSmtp up to its login, and QUIT: connect, EHLO, TLS at
// the server's level, AUTH LOGIN as SendSmtp does it; no mail is sent.
// Throws as SendSmtp does.
void CheckSmtpLogin(const SmtpServer& server);

}  // namespace zz
