#include "delivery/SmtpTransport.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <memory>

#include "base/Error.h"
#include "base/EventLog.h"
#include "delivery/CurlSession.h"

namespace zz {
namespace {

// Waits this long for any reply once connected, and gives up a transfer that
// moves less than a byte per second for this long: no hang on a dead peer.
constexpr long kReplyTimeoutS = 60;

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct ReadCursor {
    const std::string* data;
    std::size_t offset = 0;
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* cursor = static_cast<ReadCursor*>(user);
    const std::size_t n = std::min(size * count, cursor->data->size() - cursor->offset);
    std::memcpy(buffer, cursor->data->data() + cursor->offset, n);
    cursor->offset += n;
    return n;
}

std::string LocalHostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}

// An address with a line break or another control character would smuggle a
// command into the dialogue.
void CheckAddress(const std::string& address) {
    if (std::any_of(address.begin(), address.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32; }))
        throw Error("Nieprawidłowy adres e-mail [" + address + "]");
}

// The mechanisms the server listed in its EHLO reply ("250-AUTH LOGIN PLAIN").
bool OffersAuth(const std::vector<std::string>& replies, bool* offersLogin) {
    bool offersAny = false;
    *offersLogin = false;
    for (const auto& line : replies) {
        if (line.size() < 9 || line.compare(0, 3, "250") != 0)
            continue;
        std::string rest = line.substr(4);
        std::transform(rest.begin(), rest.end(), rest.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (rest.rfind("AUTH", 0) != 0 || (rest.size() > 4 && rest[4] != ' ' && rest[4] != '='))
            continue;
        offersAny = true;
        rest += ' ';
        if (rest.find(" LOGIN ") != std::string::npos || rest.find("=LOGIN ") != std::string::npos)
            *offersLogin = true;
    }
    return offersAny;
}

// What every dialogue with the server sets: the address, TLS at the level,
// the time limits and the login (AUTH LOGIN) when withLogin.
void Configure(CurlSession& session, const std::string& url, const SmtpServer& server,
               const TlsSettings& tls, bool withLogin) {
    CURL* h = session.Handle();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    ApplyTls(h, TlsProtocol::Smtp, tls);
    // The TCP connect has its 2000 ms; the greeting, EHLO and STARTTLS that
    // libcurl counts to the connect get the time of any other reply.
    session.LimitTcpConnect(kSmtpConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kReplyTimeoutS * 1000);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutS);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kReplyTimeoutS);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    if (withLogin) {
        curl_easy_setopt(h, CURLOPT_USERNAME, server.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, server.password.c_str());
        curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    } else {
        curl_easy_setopt(h, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(h, CURLOPT_PASSWORD, nullptr);
        curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, nullptr);
    }
}

CURLcode Attempt(CurlSession& session, const std::string& url, const SmtpServer& server,
                 const TlsSettings& tls, bool withLogin, const std::string& from,
                 curl_slist* recipients, const std::string& message) {
    Configure(session, url, server, tls, withLogin);
    CURL* h = session.Handle();
    const std::string mailFrom = "<" + from + ">";
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients);
    // One refused address does not stop the others; the spelling is the one
    // this libcurl knows (later ones add CURLOPT_MAIL_RCPT_ALLOWFAILS beside it).
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
    ReadCursor cursor{&message};
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &cursor);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    return session.Perform();
}

// The dialogue up to the login and no further: libcurl greets, secures and
// logs in while it connects, and the connection of its own ends with QUIT.
CURLcode AttemptLogin(CurlSession& session, const std::string& url, const SmtpServer& server,
                      const TlsSettings& tls, bool withLogin) {
    Configure(session, url, server, tls, withLogin);
    curl_easy_setopt(session.Handle(), CURLOPT_CONNECT_ONLY, 1L);
    return session.Perform();
}

bool IsFinalReply(const std::string& line) {
    return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) &&
           (line.size() == 3 || line[3] == ' ');
}

// Whether the server's EHLO reply offered STARTTLS.
bool OffersStartTls(const std::vector<std::string>& replies) {
    return std::any_of(replies.begin(), replies.end(), [](const std::string& line) {
        return line.size() >= 12 && line.compare(0, 3, "250") == 0 &&
               strncasecmp(line.c_str() + 4, "STARTTLS", 8) == 0;
    });
}

// Each "RCPT TO:<a>" paired with the final line of the reply that follows it.
std::vector<RefusedRecipient> Refused(const std::vector<CurlSession::TraceLine>& trace) {
    std::vector<RefusedRecipient> refused;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (!trace[i].outgoing)
            continue;
        std::string address = trace[i].text.substr(8);
        const auto open = address.find('<');
        const auto close = address.rfind('>');
        if (open != std::string::npos && close != std::string::npos && close > open)
            address = address.substr(open + 1, close - open - 1);
        for (std::size_t j = i + 1; j < trace.size() && !trace[j].outgoing; ++j) {
            const std::string& reply = trace[j].text;
            if (!IsFinalReply(reply))
                continue;
            if (reply[0] == '4' || reply[0] == '5')
                refused.push_back({address, reply.size() > 4 ? reply.substr(4) : std::string()});
            break;
        }
    }
    return refused;
}

// The final reply to the end of DATA: the reply that follows the "354" of
// DATA, lines of a multi-line reply joined.
std::string DataReply(const std::vector<std::string>& replies) {
    auto line = replies.end();
    for (auto it = replies.begin(); it != replies.end(); ++it)
        if (it->rfind("354", 0) == 0)
            line = std::next(it);
    std::string reply;
    for (; line != replies.end(); ++line) {
        if (line->size() < 3)
            continue;
        if (reply.empty())
            reply = line->substr(0, 3);
        if (line->size() > 4)
            reply += ' ' + line->substr(4);
        if (IsFinalReply(*line))
            break;
    }
    return reply;
}

// The server's address for libcurl; the URL path is the name libcurl greets
// the server with.
std::string SmtpUrl(const SmtpServer& server, std::string* where) {
    if (server.host.empty())
        throw Error("Nie podano adresu serwera SMTP");
    const int port =
        server.port > 0 ? server.port : TlsDefaultPort(TlsProtocol::Smtp, server.tls.level);
    *where = server.host + ":" + std::to_string(port);
    return BuildCurlUrl(TlsScheme(TlsProtocol::Smtp, server.tls.level), server.host, port,
                        LocalHostName());
}

// One dialogue as delivery makes it, attempt(tls, withLogin) adding what goes
// after the login: TLS at the server's level, where a failed handshake at
// "may" goes on plain; the login when a user is set, left out when the server
// offers AUTH but not LOGIN. The last attempt's result; its trace is in session.
template <typename AttemptFn>
CURLcode Dialogue(CurlSession& session, const SmtpServer& server, const std::string& where,
                  AttemptFn attempt) {
    const bool withLogin = !server.user.empty();
    TlsSettings tls = server.tls;
    CURLcode rc = attempt(tls, withLogin);
    if (tls.level == TlsLevel::May && rc == CURLE_SSL_CONNECT_ERROR) {
        // Opportunistic TLS, as mail servers use it: a handshake that fails
        // leaves the plain connection, which the level "none" would use from
        // the start. The handshake comes before the login and the message,
        // so nothing of either was sent yet.
        AddLog("Serwer SMTP " + where + ": " + session.FailureText(rc) +
                   "; poziom szyfrowania may: mail zostanie wysłany bez szyfrowania",
               'L');
        tls.level = TlsLevel::None;
        rc = attempt(tls, withLogin);
    }
    bool offersLogin = false;
    if (rc == CURLE_LOGIN_DENIED && withLogin && OffersAuth(session.Replies(), &offersLogin) &&
        !offersLogin) {
        // libcurl gives up when the server offers AUTH but not LOGIN; without
        // LOGIN the message goes without logging in. Nothing was sent yet.
        rc = attempt(tls, false);
    }
    const bool plain = tls.level == TlsLevel::None ||
                       (tls.level == TlsLevel::May && !OffersStartTls(session.Replies()));
    if (plain && session.SentAuth()) {
        AddLog("Serwer SMTP " + where + ": logowanie użytkownika " + server.user +
                   " bez szyfrowania, hasło przesłane otwartym tekstem",
               'L');
    }
    return rc;
}

}  // namespace

SmtpResult SendSmtp(const SmtpServer& server, const std::string& from,
                    const std::vector<std::string>& recipients, const std::string& message) {
    if (server.host.empty())
        throw Error("Nie podano adresu serwera SMTP");
    CheckAddress(from);
    if (recipients.empty())
        throw Error("Brak adresu odbiorcy wiadomości");
    Slist rcpt;
    for (const auto& r : recipients) {
        CheckAddress(r);
        curl_slist* grown = curl_slist_append(rcpt.get(), ("<" + r + ">").c_str());
        if (!grown)
            throw Error("Brak pamięci");
        rcpt.release();
        rcpt.reset(grown);
    }
    std::string where;
    const std::string url = SmtpUrl(server, &where);
    CurlSession session;
    const CURLcode rc = Dialogue(session, server, where, [&](const TlsSettings& tls, bool login) {
        return Attempt(session, url, server, tls, login, from, rcpt.get(), message);
    });
    std::vector<RefusedRecipient> refused = Refused(session.Trace());
    for (const auto& r : refused)
        LogError("TExportSenderMail",
                 "Serwer odrzucił adres odbiorcy " + r.address + ": " + r.reply);
    if (rc != CURLE_OK)
        throw session.Failure(rc);
    return {std::move(refused), DataReply(session.Replies())};
}

void CheckSmtpLogin(const SmtpServer& server) {
    std::string where;
    const std::string url = SmtpUrl(server, &where);
    CurlSession session;
    const CURLcode rc = Dialogue(session, server, where, [&](const TlsSettings& tls, bool login) {
        return AttemptLogin(session, url, server, tls, login);
    });
    if (rc != CURLE_OK)
        throw session.Failure(rc);
}

}  // namespace zz
