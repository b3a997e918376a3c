/*
 * Keeps routes in the order added and answers with the longest route whose path fits and whose
 * method equals the request's.
 */
#include "web/HttpRoutes.h"

namespace zz {

void HttpRoutes::Add(const std::string& method, const std::string& path, HttpHandler handler) {
    routes_.push_back({method, path, false, std::move(handler)});
}

void HttpRoutes::AddPrefix(const std::string& method, const std::string& prefix,
                           HttpHandler handler) {
    routes_.push_back({method, prefix, true, std::move(handler)});
}

HttpResponse HttpRoutes::Dispatch(const HttpRequest& request) const {
    const Route* best = nullptr;
    bool otherMethod = false;
    for (const Route& route : routes_) {
        const bool matches =
            route.prefix ? request.path.starts_with(route.path) : request.path == route.path;
        if (!matches) {
            continue;
        }
        // A path match under another method only turns a 404 into a 405, e.g. POST /healthz when
        // only GET is added.
        if (route.method != request.method) {
            otherMethod = true;
            continue;
        }
        // Strict > keeps the earlier of two equally long routes; for GET /jobs/12, a "/jobs/"
        // prefix beats "/".
        if (!best || route.path.size() > best->path.size()) {
            best = &route;
        }
    }
    if (best) {
        return best->handler(request);
    }
    return otherMethod ? HttpResponse::Text(405, "Metoda niedozwolona\n")
                       : HttpResponse::Text(404, "Nie znaleziono\n");
}

}  // namespace zz
