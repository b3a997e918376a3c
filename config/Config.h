#pragma once
// config.ini in the settings folder (GetConfigDir()): connection, balloon
// switch, global SMTP, the time limit of a generator run, the number of
// delivery lanes, the days delivered bytes are kept, the HTTP surface, alert
// mail and health, and the dashboard's users.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "config/TlsLevel.h"

namespace zz {

inline constexpr int kDefaultGeneratorTimeout = 600;
inline constexpr int kDefaultDeliveryLanes = 4;
inline constexpr int kMaxDeliveryLanes = 64;
// 127.0.0.1 and a port of its own: nothing outside this machine reaches the
// server's HTTP surface unless the administrator says so.
inline constexpr const char* kDefaultHttpAddress = "127.0.0.1:9468";
inline constexpr int kDefaultArchiveDays = 30;
inline constexpr int kDefaultAlertDelay = 15;    // minutes
inline constexpr int kDefaultHealthMaxAge = 30;  // minutes

struct ConfigValues {
    std::string databaseip;
    std::string databaseloc;
    std::string login;
    std::string pass;  // plain text, as unscrambled (not trimmed)
    bool BalloonTip = true;
    std::string smtpsrv;
    int smtpport = 0;
    std::string smtpfrom;
    std::string smtplogin;
    std::string smtppass;                // plain text
    TlsLevel smtptls = kSmtpTlsDefault;  // the global account's TLS level
    // A PEM file of trusted authorities added to the system's (for every TLS
    // connection); a relative path is taken from the folder of config.ini.
    std::string cafile;
    // Seconds one generator run may take before its process is killed; 0
    // means no limit. Read only: an administrator's setting, kept in the file
    // as written.
    int generatortimeout = kDefaultGeneratorTimeout;
    // How many destinations are delivered to at once (1: one delivery at a
    // time). Read only, like generatortimeout; anything below 1 counts as the
    // default, anything above kMaxDeliveryLanes as that.
    int deliverylanes = kDefaultDeliveryLanes;
    // Where the server listens for HTTP ("host:port"); empty: no listener.
    // Read only, and read at start: a changed address needs a restart.
    std::string httpaddr = kDefaultHttpAddress;
    // PEM files of the HTTP surface's certificate (chain) and private key;
    // both set: HTTPS. A relative path is taken from the folder of config.ini.
    std::string httpcert;
    std::string httpkey;
    // Lets a non-loopback httpaddr go without TLS (passwords and session
    // cookies then cross the network readable).
    bool httpinsecure = false;
    // The dashboard's users: name -> Argon2id hash (config/WebUsers.h). Read
    // only; written by zavuzada-server --set-password web NAME.
    std::map<std::string, std::string> webusers;
    // Days the exact bytes of every delivery are kept in ARCHIVE/ of the
    // data folder (0: nothing is kept). Read only, like generatortimeout;
    // anything below 0 counts as the default.
    int archivedays = kDefaultArchiveDays;
    // Where alert mails go (an address list as a module's recipients); empty:
    // no alerts. Further failures of one incident go out at most once per
    // alertdelay minutes. Read only, like generatortimeout.
    std::string alertto;
    int alertdelay = kDefaultAlertDelay;
    // /healthz fails once a waiting job is older than this many minutes.
    int healthmaxage = kDefaultHealthMaxAge;
};

class TConfig {
public:
    struct NoLoad {};
    TConfig();  // defaults, then LoadConfig("config.ini")
    explicit TConfig(NoLoad);

    // Both report through the event log and never throw. SaveConfig says
    // whether the file was written.
    void LoadConfig(const std::string& fileName);
    bool SaveConfig(const std::string& fileName);

    // Readers on any thread get a consistent copy.
    ConfigValues Values() const;
    void SetValues(const ConfigValues& values);

private:
    mutable std::mutex lock_;
    ConfigValues values_;
};

// The process-wide configuration, created (and loaded) on first use.
TConfig& AppConfig();
// Process finalisation: destroys the process-wide configuration.
void ReleaseAppConfig();

// Work on Windows-1250 bytes: 20 bytes out of Scramble, the plain bytes back.
std::string ScramblePassword(const std::string& cp1250Text);
std::string UnscramblePassword(const std::string& stored);

// Why a password (UTF-8) would not come back whole from config.ini: more than
// 20 characters, a character outside Windows-1250, blanks or control
// characters at either end (the program trims them), or a scrambled byte the
// file cannot carry; nothing when it can be stored.
std::optional<std::string> PasswordStoreProblem(const std::string& password);

}  // namespace zz
