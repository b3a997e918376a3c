#include "engine/lanes/Destination.h"

#include <algorithm>
#include <cctype>

#include "base/Encoding.h"

namespace zz {

namespace {

std::string Host(const std::string& host) {
    std::string lower = Trim(host);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// What the job information makes of SMTP_DEDICATED: a text beginning with
// T, t, Y or y is on.
bool On(const std::string& flag) {
    return !flag.empty() && std::string("TtYy").find(flag[0]) != std::string::npos;
}

}  // namespace

std::string DestinationKey(const DestinationColumns& module, const ConfigValues& globals) {
    if (module.sendForm == "sfFtp") {
        return "ftp " + Host(module.ftpHost) + ":" + std::to_string(module.ftpPort);
    }
    if (On(module.smtpDedicated)) {
        return "smtp " + Trim(module.smtpUser) + "@" + Host(module.smtpHost) + ":" +
               std::to_string(module.smtpPort);
    }
    return "smtp " + Trim(globals.smtplogin) + "@" + Host(globals.smtpsrv) + ":" +
           std::to_string(globals.smtpport);
}

}  // namespace zz
