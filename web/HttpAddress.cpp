/*
 * Parses, checks and prints the `httpaddr` value. Parse splits the host from the port by the
 * brackets or by the single colon, checks both parts, and throws through Invalid on any fault.
 * IsLoopback and ToString then work on the numeric host that Parse kept.
 */
#include "web/HttpAddress.h"

#include <arpa/inet.h>

#include <charconv>

#include "base/Error.h"

namespace zz {

namespace {

[[noreturn]] void Invalid(const std::string& text) {
    throw Error("Niepoprawny adres nasłuchu HTTP (httpaddr): \"" + text +
                "\"; oczekiwano adresu IP i portu, np. 127.0.0.1:9468");
}

}  // namespace

HttpAddress HttpAddress::Parse(const std::string& text) {
    HttpAddress address;
    std::string portText;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find("]:");
        if (close == std::string::npos) {
            Invalid(text);
        }
        address.host = text.substr(1, close - 1);
        portText = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string::npos || text.find(':') != colon) {
            Invalid(text);
        }
        address.host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    unsigned port = 0;
    const auto [end, ec] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() ||
        port > 65535) {
        Invalid(text);
    }
    address.port = static_cast<uint16_t>(port);
    in6_addr v6{};
    in_addr v4{};
    if (inet_pton(AF_INET, address.host.c_str(), &v4) != 1 &&
        inet_pton(AF_INET6, address.host.c_str(), &v6) != 1) {
        Invalid(text);
    }
    return address;
}

bool HttpAddress::IsLoopback() const {
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string HttpAddress::ToString() const {
    // Only an IPv6 host holds a colon, so "::1" with port 9468 prints as "[::1]:9468".
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace zz
