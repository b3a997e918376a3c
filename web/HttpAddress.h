#pragma once
// The listening address of the HTTP surface (`httpaddr`): "host:port",
// "[v6]:port"; loopback unless the administrator says otherwise.
#include <cstdint>
#include <string>

namespace zz {

struct HttpAddress {
    std::string host;  // numeric IPv4 or IPv6, without brackets
    uint16_t port = 0;

    // Throws zz::Error naming the text when it is not a numeric host and a
    // port (0 asks the system for a free one).
    static HttpAddress Parse(const std::string& text);
    bool IsLoopback() const;
    std::string ToString() const;
};

}  // namespace zz
