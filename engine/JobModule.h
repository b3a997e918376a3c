#pragma once
// The routing module of a job: the one VEX_MOD row whose contractor is the
// job's and whose document mask holds the document's two-letter type.
#include <cstdint>
#include <string>

#include "delivery/ModuleTls.h"

namespace zz {

class TQuery;

enum SendKind : std::uint8_t { skEMail = 0, skEMailZip = 1, skFtp = 2, skFtpZip = 3 };

SendKind SendKindOf(const std::string& sendForm, const std::string& zip);

struct JobModule {
    int modId = 0;
    std::string plugName;  // trimmed
    SendKind sendKind = skEMail;
    ModuleTls tls;  // the module's TLS levels for its own servers
};

// Runs on the caller's query in the caller's transaction. Throws zz::Error
// when no module or more than one matches the job jobId.
JobModule SelectJobModule(TQuery& query, std::int64_t kon, const std::string& dokument, int jobId);

}  // namespace zz
