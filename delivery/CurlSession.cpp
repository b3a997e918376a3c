/*
 * Wraps one libcurl easy handle together with what its verbose trace reveals about the last
 * transfer. The constructor turns on verbose mode with OnDebug as the only sink. OnDebug routes
 * received header lines to TakeIncoming, which reassembles them into whole lines, and sent ones to
 * TakeOutgoing, which keeps only recipient commands and notes AUTH. Perform clears that state
 * before each transfer, so Replies, Trace and SentAuth describe the latest transfer alone. After a
 * failure, FailureText, FailureReplyCode and IsTransientFailure read those lines to build a
 * DeliveryError. LimitTcpConnect hands socket creation to ConnectWithin, and BuildCurlUrl
 * assembles a URL through the CURLU API.
 */
#include "delivery/CurlSession.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <iterator>
#include <memory>
#include <mutex>

#include "base/Error.h"
#include "delivery/CurlTls.h"

namespace zz {
namespace {

void GlobalInit() {
    // curl_global_init must run once per process before any handle exists. call_once covers every
    // session and BuildCurlUrl, whichever comes first.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsReplyCode(const std::string& line) {
    // "250", "250 ok" and "250-more" qualify, while "25", "250x" and "ok" do not.
    return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) &&
           (line.size() == 3 || line[3] == ' ' || line[3] == '-');
}

}  // namespace

CurlSession::CurlSession() {
    GlobalInit();
    handle_ = curl_easy_init();
    if (!handle_)
        throw Error("Nie można utworzyć klienta libcurl");
    // libcurl writes into this buffer for the handle's whole life. Copying is deleted, so its
    // address stays fixed.
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer_);
    // NOSIGNAL keeps libcurl from using signals, for example for name-lookup time-outs, which a
    // multithreaded program cannot share.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 1L);
    // The trace goes to OnDebug only, which keeps the server's lines and drops
    // everything else; no trace is ever written to stderr.
    curl_easy_setopt(handle_, CURLOPT_DEBUGFUNCTION, &CurlSession::OnDebug);
    curl_easy_setopt(handle_, CURLOPT_DEBUGDATA, this);
    // OnDebug is only ever called when verbose mode is on.
    curl_easy_setopt(handle_, CURLOPT_VERBOSE, 1L);
}

CurlSession::~CurlSession() {
    if (handle_)
        curl_easy_cleanup(handle_);
}

CURLcode CurlSession::Perform() {
    sentAuth_ = false;
    replies_.clear();
    trace_.clear();
    // Clearing pending_ stops a partial line left over from an earlier transfer from being glued
    // to the new replies.
    pending_.clear();
    errorBuffer_[0] = '\0';
    return curl_easy_perform(handle_);
}

int CurlSession::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    if (type == CURLINFO_HEADER_IN)
        static_cast<CurlSession*>(self)->TakeIncoming(data, size);
    else if (type == CURLINFO_HEADER_OUT)
        static_cast<CurlSession*>(self)->TakeOutgoing(data, size);
    // OnDebug always returns 0, and every other info type, such as text or payload data, is
    // ignored.
    return 0;
}

void CurlSession::TakeOutgoing(const char* data, size_t size) {
    // libcurl hands over one command per call.
    std::string line(data, size);
    if (line.size() >= 5 && strncasecmp(line.c_str(), "AUTH ", 5) == 0)
        sentAuth_ = true;
    // AUTH, MAIL FROM and all other commands stop here, so nothing but "RCPT TO:" lines is stored.
    if (line.size() < 8 || strncasecmp(line.c_str(), "RCPT TO:", 8) != 0)
        return;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    trace_.push_back({true, std::move(line)});
}

namespace {

int SocketAlreadyConnected(void*, curl_socket_t, curlsocktype) {
    // This tells libcurl that the socket from OpenConnected is already connected, so libcurl skips
    // its own connect.
    return CURL_SOCKOPT_ALREADY_CONNECTED;
}

// A non-blocking connect that waits at most timeoutMs; the descriptor, or
// -1 with errno set (ETIMEDOUT when the time was up).
int ConnectWithin(const curl_sockaddr& address, long timeoutMs) {
    const int fd =
        ::socket(address.family, address.socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.protocol);
    if (fd < 0)
        return -1;
    int error = 0;
    if (::connect(fd, &address.addr, address.addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            int ready;
            while ((ready = ::poll(&wait, 1, static_cast<int>(timeoutMs))) < 0 && errno == EINTR) {
            }
            socklen_t length = sizeof error;
            // After poll, SO_ERROR holds the outcome of the pending connect, and 0 means
            // connected.
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    if (error != 0) {
        ::close(fd);
        // errno is set after close, so close cannot overwrite it.
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

void CurlSession::LimitTcpConnect(long timeoutMs) {
    tcpConnectMs_ = timeoutMs;
    // Both callbacks are needed: the open callback makes the connection, and the sockopt callback
    // stops libcurl from connecting again.
    curl_easy_setopt(handle_, CURLOPT_OPENSOCKETFUNCTION, &CurlSession::OpenConnected);
    curl_easy_setopt(handle_, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(handle_, CURLOPT_SOCKOPTFUNCTION, &SocketAlreadyConnected);
}

curl_socket_t CurlSession::OpenConnected(void* self, curlsocktype, curl_sockaddr* address) {
    const int fd = ConnectWithin(*address, static_cast<CurlSession*>(self)->tcpConnectMs_);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

void CurlSession::TakeIncoming(const char* data, size_t size) {
    // Header data can arrive split mid-line, so pending_ keeps the unfinished tail. For example,
    // "250-a\r\n25" yields "250-a" and leaves "25" waiting.
    pending_.append(data, size);
    std::size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
        std::string line = pending_.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        trace_.push_back({false, line});
        replies_.push_back(std::move(line));
        pending_.erase(0, end + 1);
    }
}

namespace {

std::vector<std::string>::const_reverse_iterator LastErrorReply(
    const std::vector<std::string>& replies) {
    // The closing "221" of a QUIT that libcurl sends after a failure is never the cause.
    auto last = replies.rbegin();
    // For replies {"550 no", "221 bye"}, the 221 is skipped and "550 no" is returned. If the line
    // reached is not a 4xx or 5xx reply, the result is rend().
    while (last != replies.rend() && last->rfind("221", 0) == 0)
        ++last;
    if (last != replies.rend() && IsReplyCode(*last) && ((*last)[0] == '4' || (*last)[0] == '5'))
        return last;
    return replies.rend();
}

}  // namespace

std::string CurlSession::FailureText(CURLcode code) const {
    // TLS failures take precedence over any server reply, with libcurl's detail drawn from the
    // error buffer or from curl_easy_strerror.
    if (auto tls = TlsFailureText(
            code, errorBuffer_[0] != '\0' ? std::string(errorBuffer_) : curl_easy_strerror(code)))
        return *tls;
    if (auto last = LastErrorReply(replies_); last != replies_.rend()) {
        // A multi-line reply ("550-a", "550 b") is given as one text.
        const std::string replyCode = last->substr(0, 3);
        auto first = last;
        // The loop walks toward earlier lines while they are continuation lines with the same
        // code. For {"550-a", "550 b"}, first becomes "550-a" and the text becomes "a b".
        while (std::next(first) != replies_.rend() && IsReplyCode(*std::next(first)) &&
               std::next(first)->compare(0, 3, replyCode) == 0 && (*std::next(first))[3] == '-')
            ++first;
        std::string text;
        for (auto it = first;; --it) {
            // The code and its separator are cut off, so a bare "550" or "550 " adds nothing.
            std::string part = it->size() > 4 ? it->substr(4) : std::string();
            if (!text.empty() && !part.empty())
                text += ' ';
            text += part;
            if (it == last)
                break;
        }
        // A reply with no text falls through to libcurl's message.
        if (!text.empty())
            return text;
    }
    if (errorBuffer_[0] != '\0')
        return errorBuffer_;
    return curl_easy_strerror(code);
}

bool IsTransientFailure(CURLcode code, long replyCode) {
    // A server reply code decides the outcome before the CURLcode is considered.
    if (replyCode >= 400 && replyCode < 500)
        return true;
    if (replyCode >= 500 && replyCode < 600)
        return false;
    switch (code) {
        case CURLE_COULDNT_CONNECT:     // refused, or no route
        case CURLE_OPERATION_TIMEDOUT:  // the connect or a reply took too long
        case CURLE_SEND_ERROR:          // the connection broke
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return true;
        default:
            return false;  // TLS, login, a malformed dialogue: the same again would fail again
    }
}

long CurlSession::FailureReplyCode() const {
    long code = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
    // A final code such as 250, or 0 with no reply, is not an error, so the reply lines are
    // searched instead.
    if (code >= 400 && code < 600)
        return code;
    if (auto last = LastErrorReply(replies_); last != replies_.rend())
        return std::stol(last->substr(0, 3));
    return 0;
}

DeliveryError CurlSession::Failure(CURLcode code) const {
    return DeliveryError(FailureText(code), IsTransientFailure(code, FailureReplyCode()));
}

std::string BuildCurlUrl(const std::string& scheme, const std::string& host, int port,
                         const std::string& path) {
    GlobalInit();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url)
        throw Error("Brak pamięci");
    if (host.empty())
        throw Error("Nie podano adresu serwera");
    // A name with '/', '@', ':' and the like could redirect the request; libcurl
    // checks the host part on its own, brackets an IPv6 literal.
    std::string hostPart = host;
    // An unbracketed ':' marks an IPv6 literal, so "::1" becomes "[::1]".
    if (host.find(':') != std::string::npos && host.front() != '[')
        hostPart = "[" + host + "]";
    const std::string portText = std::to_string(port);
    // Every byte but letters, digits and "-._~" is escaped, so that a file
    // name never reads as a folder, a ";type=" suffix or a query.
    char* escapedRaw = curl_easy_escape(nullptr, path.data(), static_cast<int>(path.size()));
    if (!escapedRaw)
        throw Error("Brak pamięci");
    const std::string escaped(escapedRaw);
    curl_free(escapedRaw);
    CURLUcode rc = curl_url_set(url.get(), CURLUPART_SCHEME, scheme.c_str(), 0);
    // Each part is set only if the previous one succeeded, so rc carries the first failure into
    // the error text.
    if (!rc)
        rc = curl_url_set(url.get(), CURLUPART_HOST, hostPart.c_str(), 0);
    if (!rc)
        rc = curl_url_set(url.get(), CURLUPART_PORT, portText.c_str(), 0);
    if (!rc)
        rc = curl_url_set(url.get(), CURLUPART_PATH, ("/" + escaped).c_str(), 0);
    char* text = nullptr;
    if (!rc)
        rc = curl_url_get(url.get(), CURLUPART_URL, &text, 0);
    if (rc)
        throw Error("Nieprawidłowy adres serwera [" + host + "]: " + curl_url_strerror(rc));
    std::string result(text);
    // The text libcurl allocated is copied and then released with curl_free.
    curl_free(text);
    return result;
}

}  // namespace zz
