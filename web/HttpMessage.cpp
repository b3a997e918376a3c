/*
 * Provides lookups into HttpRequest's three maps and the two ways to build a response. A missing
 * name and an empty value both read as "", and Json differs from Text only in its content type.
 */
#include "web/HttpMessage.h"

namespace zz {

namespace {

std::string Find(const std::map<std::string, std::string>& values, const std::string& name) {
    const auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
}

}  // namespace

std::string HttpRequest::Query(const std::string& name) const {
    return Find(query, name);
}
// Headers are stored in lower case, so "Content-Type" finds nothing here and "content-type" does.
std::string HttpRequest::Header(const std::string& lowerName) const {
    return Find(headers, lowerName);
}
std::string HttpRequest::Cookie(const std::string& name) const {
    return Find(cookies, name);
}

HttpResponse HttpResponse::Text(int status, std::string body) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

HttpResponse HttpResponse::Json(int status, std::string body) {
    HttpResponse response = Text(status, std::move(body));
    response.contentType = "application/json";
    return response;
}

}  // namespace zz
