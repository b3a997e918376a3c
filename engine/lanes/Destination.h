#pragma once
// A destination is what a delivery talks to: the SMTP server and account of
// a job's module (its own server, or the global account of config.ini), or
// the module's FTP server. The jobs of one destination share a delivery lane,
// named by the destination's key.
#include <string>

#include "config/Config.h"

namespace zz {

// The columns of a routing module (VEX_MOD) that name its destination.
struct DestinationColumns {
    std::string sendForm;       // SENDFORM; "sfFtp" delivers by FTP, anything else by mail
    std::string smtpDedicated;  // SMTP_DEDICATED: "T" (or Y) for the module's own server
    std::string smtpHost;
    int smtpPort = 0;
    std::string smtpUser;
    std::string ftpHost;
    int ftpPort = 0;
};

// "smtp USER@HOST:PORT" or "ftp HOST:PORT", blanks trimmed and the host in
// lower case; a module without its own SMTP server names the global account.
std::string DestinationKey(const DestinationColumns& module, const ConfigValues& globals);

}  // namespace zz
