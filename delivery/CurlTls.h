#pragma once
// TLS on a libcurl handle at one of the four levels: the URL scheme and
// default port, STARTTLS / AUTH TLS, certificate checks against the system's
// authorities plus those of cafile, and the Polish text of a TLS failure.
#include <curl/curl.h>

#include <optional>
#include <string>

#include "config/TlsLevel.h"

namespace zz {

enum class TlsProtocol { Smtp, Ftp };

struct TlsSettings {
    TlsLevel level = TlsLevel::None;
    // PEM file of authorities trusted besides the system's; "" for none. A
    // relative path is taken from the folder of config.ini.
    std::string cafile;
};

// "smtp" / "smtps", "ftp" / "ftps" (implicit TLS for the level "tls").
const char* TlsScheme(TlsProtocol protocol, TlsLevel level);
// The port used when none is set: 25 / 465, 21 / 990.
int TlsDefaultPort(TlsProtocol protocol, TlsLevel level);

// Sets the handle for the level. Throws zz::Error when the certificates of
// cafile cannot be read (only for the levels that check certificates).
void ApplyTls(CURL* handle, TlsProtocol protocol, const TlsSettings& tls);

// What went wrong when code is a TLS failure (detail: libcurl's own text);
// nothing for any other code.
std::optional<std::string> TlsFailureText(CURLcode code, const std::string& detail);

}  // namespace zz
