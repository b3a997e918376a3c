#pragma once
// The TLS levels of one routing module (columns SMTP_TLS and FTP_TLS of
// VEX_MOD), handed to the senders beside the job's generation record, which
// crosses the plugin boundary and keeps its published layout.
#include <string_view>

#include "config/TlsLevel.h"

namespace zz {

struct ModuleTls {
    TlsLevel smtp = kSmtpTlsDefault;  // for the module's own SMTP server only
    TlsLevel ftp = kFtpTlsDefault;

    // From the stored column texts (an unknown text counts as "starttls").
    static ModuleTls FromColumns(std::string_view smtpTls, std::string_view ftpTls) {
        return {StoredTlsLevel(smtpTls), StoredTlsLevel(ftpTls)};
    }
};

}  // namespace zz
