#pragma once
// One libcurl easy handle with the settings every delivery shares, and the
// server's reply lines of the last transfer, so that a failure can carry the
// server's own words. Only incoming protocol lines are kept, and of the
// client's lines the recipient commands alone ("RCPT TO:"), to pair each with
// its reply: user names, passwords and message data are never traced.
#include <curl/curl.h>

#include <string>
#include <vector>

#include "delivery/DeliveryError.h"

namespace zz {

class CurlSession {
public:
    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    CURL* Handle() const { return handle_; }

    // Runs one transfer on the handle (the connection stays open for the next).
    CURLcode Perform();

    // Why the last Perform failed: for a TLS failure the Polish description
    // with libcurl's detail; otherwise the text of the server's last error
    // reply (4xx/5xx, without its code) when the failure came with one, else
    // libcurl's own message.
    std::string FailureText(CURLcode code) const;
    // The server's reply code behind the last failure: libcurl's last
    // response code when it is an error reply, else the code of the last
    // 4xx/5xx reply line; 0 when the server gave none.
    long FailureReplyCode() const;
    // The failure as it is thrown: FailureText with its kind (transient or not).
    DeliveryError Failure(CURLcode code) const;

    // Whether the last Perform sent an AUTH command (its data never traced).
    bool SentAuth() const { return sentAuth_; }

    // The TCP connect of every later Perform takes at most timeout, done
    // here on libcurl's behalf; libcurl's own connect time-out then covers
    // only what follows (the greeting, EHLO, STARTTLS), so it can be a reply
    // time-out.
    void LimitTcpConnect(long timeoutMs);

    // Reply lines received during the last Perform, without line ends.
    const std::vector<std::string>& Replies() const { return replies_; }

    struct TraceLine {
        bool outgoing;  // a "RCPT TO:" command; every other line is a reply
        std::string text;
    };
    // The replies and the recipient commands of the last Perform, in order.
    const std::vector<TraceLine>& Trace() const { return trace_; }

private:
    static int OnDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);
    static curl_socket_t OpenConnected(void* self, curlsocktype purpose, curl_sockaddr* address);
    void TakeIncoming(const char* data, size_t size);
    void TakeOutgoing(const char* data, size_t size);

    CURL* handle_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::vector<std::string> replies_;
    std::vector<TraceLine> trace_;
    std::string pending_;
    bool sentAuth_ = false;
    long tcpConnectMs_ = 0;
};

// The kind of a failed transfer: replyCode is the server's last reply code
// (0 when none). A 4xx reply is transient and a 5xx one permanent, whatever
// libcurl made of it; without such a reply only the failures of the
// connection itself are transient.
bool IsTransientFailure(CURLcode code, long replyCode);

// Builds "scheme://host:port/path" with the host checked and the path
// percent-encoded; throws zz::Error on a host that is not a plain name or address.
std::string BuildCurlUrl(const std::string& scheme, const std::string& host, int port,
                         const std::string& path);

}  // namespace zz
