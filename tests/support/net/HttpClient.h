#pragma once
// A plain HTTP client for the tests of the server's HTTP surface (libcurl):
// one request, its status, headers and body; no cookies kept between calls.
#include <map>
#include <string>

namespace zz::test {

struct HttpReply {
    long status = 0;                             // 0: no answer (the message is in body)
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct HttpCall {
    std::string method = "GET";
    std::string url;
    std::string body;  // sent as application/x-www-form-urlencoded
    std::map<std::string, std::string> headers;
};

HttpReply Fetch(const HttpCall& call);
inline HttpReply Get(const std::string& url) {
    return Fetch({"GET", url, "", {}});
}

}  // namespace zz::test
