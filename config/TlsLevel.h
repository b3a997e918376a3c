#pragma once
// How a mail or FTP connection is secured: the four levels named in
// config.ini (smtptls) and in the module columns SMTP_TLS and FTP_TLS.
#include <optional>
#include <string>
#include <string_view>

namespace zz {

enum class TlsLevel {
    None,      // "none": plain TCP, never TLS
    May,       // "may": STARTTLS / AUTH TLS when offered, certificate not checked
    StartTls,  // "starttls": STARTTLS / AUTH TLS required, certificate checked
    Tls,       // "tls": TLS from the first byte (smtps, ftps), certificate checked
};

inline constexpr TlsLevel kSmtpTlsDefault = TlsLevel::May;
inline constexpr TlsLevel kFtpTlsDefault = TlsLevel::None;

// "none", "may", "starttls", "tls".
const char* TlsLevelName(TlsLevel level);
// The level of a stored name, blanks around it and letter case ignored;
// nothing for any other text.
std::optional<TlsLevel> ParseTlsLevel(std::string_view text);
// A stored value as the senders use it: an unknown name is taken as
// "starttls", so that a typing error never lowers the protection to plain.
TlsLevel StoredTlsLevel(std::string_view text);

}  // namespace zz
