#pragma once
// Which handler answers which method and path: exact paths and path
// prefixes ("/jobs/" answers "/jobs/12"), the longest match winning.
#include <functional>
#include <string>
#include <vector>

#include "web/HttpMessage.h"

namespace zz {

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

class HttpRoutes {
public:
    void Add(const std::string& method, const std::string& path, HttpHandler handler);
    // A path ending in '/' matches every path below it.
    void AddPrefix(const std::string& method, const std::string& prefix, HttpHandler handler);

    // 404 for a path nobody answers, 405 for a known path in another method.
    HttpResponse Dispatch(const HttpRequest& request) const;

private:
    struct Route {
        std::string method;
        std::string path;
        bool prefix;
        HttpHandler handler;
    };
    std::vector<Route> routes_;
};

}  // namespace zz
