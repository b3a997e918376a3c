/*
 * Sends one HTTP request through a libcurl easy handle and collects the reply. The body is
 * appended chunk by chunk into HttpReply::body, and each header line is split into a lower-cased
 * name and a trimmed value in HttpReply::headers. The status is read only after the transfer
 * succeeds. A transfer error leaves status 0 and puts curl's message text in the body instead.
 */
#include "tests/support/net/HttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace zz::test {

namespace {

size_t AppendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Lines without a colon, such as the status line and the blank line that ends the headers, are
// skipped. A header name seen twice keeps only its last value. Returning the full size tells curl
// that all the data was taken.
size_t AppendHeader(char* data, size_t size, size_t count, void* target) {
    const std::string line(data, size * count);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::string value = line.substr(colon + 1);
        // Trims leading blanks and then trailing CR/LF, e.g. "Content-Type:  text/html\r\n" gives
        // "text/html".
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of("\r\n") + 1);
        (*static_cast<std::map<std::string, std::string>*>(target))[name] = value;
    }
    return size * count;
}

}  // namespace

HttpReply Fetch(const HttpCall& call) {
    HttpReply reply;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr,
                                                                        curl_slist_free_all);
    for (const auto& [name, value] : call.headers) {
        // curl_slist_append returns the head of the list, so the current head is released into the
        // call and the returned head is adopted; the unique_ptr stays the single owner of the
        // list.
        headers.reset(curl_slist_append(headers.release(), (name + ": " + value).c_str()));
    }
    curl_easy_setopt(curl.get(), CURLOPT_URL, call.url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, call.method.c_str());
    // CUSTOMREQUEST only changes the method word, and a body is attached only for POST. The
    // explicit size means curl does not measure the body with strlen.
    if (call.method == "POST") {
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, call.body.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(call.body.size()));
    }
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, AppendHeader);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &reply.headers);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    // Ignores any proxy set in the environment, so requests go straight to the URL's host.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
    // Test certificates are made on the spot.
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 0L);
    const CURLcode code = curl_easy_perform(curl.get());
    // On failure the status stays 0, which HttpReply documents as "no answer".
    if (code != CURLE_OK) {
        reply.body = curl_easy_strerror(code);
        return reply;
    }
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

}  // namespace zz::test
