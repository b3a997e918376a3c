#pragma once
// The embedded HTTP listener (libmicrohttpd): a small pool of its own
// threads, bounded connections and bodies, every request handed to one
// handler. Handlers run on the listener's threads, never on the worker's.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "web/HttpAddress.h"
#include "web/HttpRoutes.h"

namespace zz {

struct HttpListenerOptions {
    HttpAddress address;
    std::string certPem;  // both set: HTTPS
    std::string keyPem;
    std::size_t maxBody = 64 * 1024;  // larger bodies are answered 413
    unsigned threads = 2;
    unsigned connectionLimit = 64;
    unsigned timeoutSeconds = 10;  // an idle connection is closed after it
};

class HttpListener {
public:
    // Listens at once; throws zz::Error when the address cannot be bound.
    HttpListener(const HttpListenerOptions& options, HttpHandler handler);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // The bound port (the system's choice when the address asked for 0).
    uint16_t Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zz
