/*
 * Maps each TLS level to its stored name and back through one table, so that writing a level and
 * reading it again always agree.
 */
#include "config/TlsLevel.h"

#include <algorithm>
#include <cctype>

#include "base/Encoding.h"

namespace zz {
namespace {

constexpr struct {
    TlsLevel level;
    const char* name;
} kNames[] = {
    {TlsLevel::None, "none"},
    {TlsLevel::May, "may"},
    {TlsLevel::StartTls, "starttls"},
    {TlsLevel::Tls, "tls"},
};

}  // namespace

const char* TlsLevelName(TlsLevel level) {
    for (const auto& n : kNames)
        if (n.level == level)
            return n.name;
    // Reached only by a value outside the table.
    return "none";
}

std::optional<TlsLevel> ParseTlsLevel(std::string_view text) {
    std::string name = Trim(text);
    // Each byte goes through unsigned char, as std::tolower requires; " TLS " reads as tls.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& n : kNames)
        if (name == n.name)
            return n.level;
    return std::nullopt;
}

TlsLevel StoredTlsLevel(std::string_view text) {
    return ParseTlsLevel(text).value_or(TlsLevel::StartTls);
}

}  // namespace zz
