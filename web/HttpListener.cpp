/*
 * Runs a libmicrohttpd daemon whose callbacks turn each connection's request into an HttpRequest,
 * pass it to the single handler and queue the HttpResponse it returns. The constructor binds the
 * parsed address and sets the threads, limits, timeout and TLS. Across calls, OnRequest gathers
 * the body into a PendingRequest kept in the connection's state, and OnCompleted frees it. Impl is
 * shared by the daemon's threads and its fields are not changed after construction.
 */
#include "web/HttpListener.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

#include "base/Error.h"
#include "base/EventLog.h"

namespace zz {

namespace {

// What one connection's request gathers between the callbacks of its body.
struct PendingRequest {
    std::string body;
    // Set once the body would pass maxBody; the remaining chunks are still consumed but dropped,
    // and the answer becomes 413.
    bool tooLarge = false;
};

struct DaemonDeleter {
    void operator()(MHD_Daemon* daemon) const { MHD_stop_daemon(daemon); }
};
struct ResponseDeleter {
    void operator()(MHD_Response* response) const { MHD_destroy_response(response); }
};

MHD_Result CollectValue(void* target, MHD_ValueKind, const char* key, const char* value) {
    auto& values = *static_cast<std::map<std::string, std::string>*>(target);
    // For a repeated name such as "?id=1&id=2", emplace keeps only the first value; a key with no
    // value is stored as "".
    values.emplace(key, value ? value : "");
    return MHD_YES;
}

MHD_Result CollectHeader(void* target, MHD_ValueKind, const char* key, const char* value) {
    std::string name = key;
    // Lower-casing lets handlers look headers up by one spelling, as HttpRequest::Header expects.
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static_cast<std::map<std::string, std::string>*>(target)->emplace(name, value ? value : "");
    return MHD_YES;
}

std::string PeerAddress(MHD_Connection* connection) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    char host[NI_MAXHOST] = "";
    if (info && info->client_addr) {
        const socklen_t size =
            info->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        getnameinfo(info->client_addr, size, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
    }
    return host;
}

}  // namespace

struct HttpListener::Impl {
    HttpListenerOptions options;
    HttpHandler handler;
    // Declared last, so it is destroyed first: the daemon stops while the handler and the PEM
    // strings it was given still exist.
    std::unique_ptr<MHD_Daemon, DaemonDeleter> daemon;

    HttpResponse Answer(const HttpRequest& request) const {
        try {
            return handler(request);
        } catch (const std::exception& e) {
            // Any std::exception becomes a logged 500, so a failing handler never unwinds into the
            // library's C callbacks.
            LogError("HTTP", request.method + " " + request.path + ": " + e.what());
            return HttpResponse::Text(500, "Błąd wewnętrzny serwera\n");
        }
    }

    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url,
                                const char* method, const char*, const char* uploadData,
                                size_t* uploadSize, void** state) {
        auto& self = *static_cast<Impl*>(cls);
        // The library first calls with only the headers read and a null state; answering MHD_YES
        // here asks for the body, which arrives in later calls.
        if (!*state) {
            *state = std::make_unique<PendingRequest>().release();  // freed in OnCompleted
            return MHD_YES;
        }
        auto& pending = *static_cast<PendingRequest*>(*state);
        if (*uploadSize != 0) {
            // Example: with maxBody 65536, 40000 bytes kept and a 30000-byte chunk make 70000, so
            // the flag is set and that chunk is not appended.
            if (pending.body.size() + *uploadSize > self.options.maxBody) {
                pending.tooLarge = true;
            } else {
                pending.body.append(uploadData, *uploadSize);
            }
            *uploadSize = 0;
            return MHD_YES;
        }
        // A call with no data left is the last one for this request, so the request is built and
        // answered now.
        HttpRequest request;
        request.method = method;
        request.path = url;
        request.body = std::move(pending.body);
        request.peer = PeerAddress(connection);
        // TLS is switched on whenever a PEM is given, and ListenerSettings requires both together,
        // so a nonempty certPem means the connection came over TLS.
        request.secure = !self.options.certPem.empty();
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectValue, &request.query);
        MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &request.headers);
        MHD_get_connection_values(connection, MHD_COOKIE_KIND, CollectValue, &request.cookies);
        const HttpResponse answer = pending.tooLarge
                                        ? HttpResponse::Text(413, "Zbyt duże zapytanie\n")
                                        : self.Answer(request);
        return Queue(connection, answer);
    }

    static MHD_Result Queue(MHD_Connection* connection, const HttpResponse& answer) {
        std::unique_ptr<MHD_Response, ResponseDeleter> response(MHD_create_response_from_buffer(
            answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY));
        if (!response) {
            return MHD_NO;
        }
        MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CONTENT_TYPE,
                                answer.contentType.c_str());
        bool cacheSet = false;
        for (const auto& [name, value] : answer.headers) {
            MHD_add_response_header(response.get(), name.c_str(), value.c_str());
            // A handler's own Cache-Control, matched case-insensitively, takes the place of the
            // default no-store below.
            cacheSet = cacheSet || strcasecmp(name.c_str(), "Cache-Control") == 0;
        }
        // Nothing of the server's state belongs in a cache or may be sniffed
        // into another type.
        if (!cacheSet) {
            MHD_add_response_header(response.get(), "Cache-Control", "no-store");
        }
        MHD_add_response_header(response.get(), "X-Content-Type-Options", "nosniff");
        return MHD_queue_response(connection, static_cast<unsigned>(answer.status), response.get());
    }

    static void OnCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
        // Taking ownership frees the PendingRequest made on the first call; a null state is
        // harmless.
        std::unique_ptr<PendingRequest> owned(static_cast<PendingRequest*>(*state));
        *state = nullptr;
    }
};

HttpListener::HttpListener(const HttpListenerOptions& options, HttpHandler handler)
    : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    impl_->handler = std::move(handler);

    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* bindAddress = nullptr;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO;
    if (inet_pton(AF_INET, options.address.host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(options.address.port);
        bindAddress = reinterpret_cast<const sockaddr*>(&v4);
    } else if (inet_pton(AF_INET6, options.address.host.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(options.address.port);
        bindAddress = reinterpret_cast<const sockaddr*>(&v6);
        flags |= MHD_USE_IPv6;
    } else {
        // Reached only for a host that is neither numeric form; Parse then throws the same message
        // as for a bad httpaddr, so the options below never carry a null address.
        HttpAddress::Parse(options.address.host + ":0");  // throws the message
    }
    std::vector<MHD_OptionItem> items = {
        {MHD_OPTION_SOCK_ADDR, 0, const_cast<sockaddr*>(bindAddress)},
        {MHD_OPTION_THREAD_POOL_SIZE, static_cast<intptr_t>(options.threads), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(options.connectionLimit), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(options.timeoutSeconds), nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Impl::OnCompleted), nullptr},
    };
    if (!options.certPem.empty() || !options.keyPem.empty()) {
        if (!MHD_is_feature_supported(MHD_FEATURE_TLS)) {
            throw Error("Biblioteka serwera HTTP nie obsługuje TLS");
        }
        flags |= MHD_USE_TLS;
        items.push_back(
            {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(impl_->options.certPem.c_str())});
        items.push_back(
            {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(impl_->options.keyPem.c_str())});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});

    errno = 0;
    impl_->daemon.reset(MHD_start_daemon(flags, options.address.port, nullptr, nullptr,
                                         &Impl::OnRequest, impl_.get(), MHD_OPTION_ARRAY,
                                         items.data(), MHD_OPTION_END));
    if (!impl_->daemon) {
        const int error = errno;
        throw Error("Nie można uruchomić nasłuchu HTTP na " + options.address.ToString() +
                    (error ? ": " + std::string(std::strerror(error)) : std::string()));
    }
}

HttpListener::~HttpListener() = default;

uint16_t HttpListener::Port() const {
    const auto* info = MHD_get_daemon_info(impl_->daemon.get(), MHD_DAEMON_INFO_BIND_PORT);
    // When the address asked for port 0 this reports the port the system picked; it is 0 when the
    // library gives no answer.
    return info ? info->port : 0;
}

}  // namespace zz
