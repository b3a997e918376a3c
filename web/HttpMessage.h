#pragma once
// One HTTP request as a handler sees it, and the answer it gives back.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zz {

struct HttpRequest {
    std::string method;                          // "GET", "POST", ...
    std::string path;                            // without the query string, percent-decoded
    std::map<std::string, std::string> query;    // arguments of the URL
    std::map<std::string, std::string> headers;  // names in lower case
    std::map<std::string, std::string> cookies;
    std::string body;     // at most HttpListenerOptions::maxBody bytes
    std::string peer;     // the client's IP address
    bool secure = false;  // came over TLS

    // The value, or "" when absent.
    std::string Query(const std::string& name) const;
    std::string Header(const std::string& lowerName) const;
    std::string Cookie(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    static HttpResponse Text(int status, std::string body);
    static HttpResponse Json(int status, std::string body);
};

}  // namespace zz
