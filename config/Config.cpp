/*
 * Reads the [config] section of config.ini in the settings folder into a ConfigValues held under a
 * mutex, and writes part of it back. LoadConfig converts Windows-1250 text, unscrambles passwords,
 * replaces out-of-range numbers with defaults and collects the web users. It then publishes
 * everything with one SetValues call. SaveConfig rewrites only the connection, balloon, SMTP, TLS
 * and CA keys; every other line of the file stays as it was. AppConfig builds and loads one
 * instance on first use, and ReleaseAppConfig destroys it.
 */
#include "config/Config.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "base/Encoding.h"
#include "base/EventLog.h"
#include "base/WorkDirs.h"
#include "config/IniFile.h"
#include "config/WebUsers.h"

namespace zz {
namespace {

constexpr const char* kSection = "config";
// Marks a missing connection key or password; LoadConfig logs a failed load only when all four
// carry it.
constexpr const char* kNotSet = "ERR";

// Key names ignore case; user names are lower case (config/WebUsers.h).
std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Guards only the creation and reset of g_appConfig; the instance itself locks its own lock_.
std::mutex g_appConfigLock;
std::unique_ptr<TConfig> g_appConfig;

}  // namespace

TConfig::TConfig() {
    LoadConfig("config.ini");
}

// Keeps the member defaults of ConfigValues and reads no file.
TConfig::TConfig(NoLoad) {}

// Copying under the lock means a reader never sees half of a concurrent SetValues.
ConfigValues TConfig::Values() const {
    std::lock_guard guard(lock_);
    return values_;
}

void TConfig::SetValues(const ConfigValues& values) {
    std::lock_guard guard(lock_);
    values_ = values;
}

void TConfig::LoadConfig(const std::string& fileName) {
    AddLog("Ładowanie pliku konfiguracyjnego", 'L');
    try {
        // A missing file loads as empty, so every key takes its default and the all-ERR check
        // below logs the failure; an unreadable file throws, and values_ stays as it was.
        const IniFile ini = IniFile::Load(GetConfigDir() + fileName);
        auto text = [&ini](const char* key, const char* def) {
            return FromCp1250(ini.Read(kSection, key).value_or(def));
        };
        // Every field is assigned below; starting from the current copy keeps any field not read
        // here at its present value.
        ConfigValues v = Values();
        v.databaseip = text("databaseip", kNotSet);
        v.databaseloc = text("databaseloc", kNotSet);
        v.login = text("login", kNotSet);
        // Compared before unscrambling, so a missing key stays "ERR" instead of being turned into
        // other bytes.
        const std::string pass = ini.Read(kSection, "pass").value_or(kNotSet);
        // Not trimmed: the consumers trim the blanks that filled it to 20.
        v.pass = pass == kNotSet ? pass : FromCp1250(UnscramblePassword(pass));
        // Any non-zero integer is true; a missing or unparsable value takes the default 1.
        v.BalloonTip = ini.ReadInteger(kSection, "BalloonTip", 1) != 0;
        v.smtpsrv = Trim(text("smtpsrv", ""));
        v.smtpport = ini.ReadInteger(kSection, "smtpport", 0);
        v.smtpfrom = Trim(text("smtpfrom", ""));
        v.smtplogin = Trim(text("smtplogin", ""));
        const std::string smtppass = ini.Read(kSection, "smtppass").value_or("");
        // An empty value stays empty rather than unscrambling into 20 shifted blanks; unlike pass,
        // this one is trimmed.
        v.smtppass = smtppass.empty() ? "" : Trim(FromCp1250(UnscramblePassword(smtppass)));
        v.generatortimeout =
            ini.ReadInteger(kSection, "generatortimeout", kDefaultGeneratorTimeout);
        // Example: generatortimeout=-5 gives 600, while 0 stays as no limit.
        if (v.generatortimeout < 0) {
            v.generatortimeout = kDefaultGeneratorTimeout;
        }
        v.deliverylanes = ini.ReadInteger(kSection, "deliverylanes", kDefaultDeliveryLanes);
        if (v.deliverylanes < 1) {
            v.deliverylanes = kDefaultDeliveryLanes;
        }
        // Example: deliverylanes=0 gives 4, and 100 gives 64.
        v.deliverylanes = std::min(v.deliverylanes, kMaxDeliveryLanes);
        v.archivedays = ini.ReadInteger(kSection, "archivedays", kDefaultArchiveDays);
        if (v.archivedays < 0) {
            v.archivedays = kDefaultArchiveDays;
        }
        const std::string smtptls = text("smtptls", TlsLevelName(kSmtpTlsDefault));
        v.smtptls = StoredTlsLevel(smtptls);
        v.cafile = Trim(text("cafile", ""));
        v.httpaddr = Trim(text("httpaddr", kDefaultHttpAddress));
        v.httpcert = Trim(text("httpcert", ""));
        v.httpkey = Trim(text("httpkey", ""));
        v.httpinsecure = ini.ReadInteger(kSection, "httpinsecure", 0) != 0;
        v.webusers.clear();
        // Keys gives each key once, in its stored case; the lower-cased copy serves the prefix
        // match and the user name, while the value is read with the key as stored.
        for (const std::string& key : ini.Keys(kSection)) {
            const std::string lower = AsciiLower(key);
            if (lower.starts_with(kWebUserKeyPrefix)) {
                v.webusers[lower.substr(std::string(kWebUserKeyPrefix).size())] =
                    Trim(ini.Read(kSection, key).value_or(""));
            }
        }
        v.alertto = Trim(text("alertto", ""));
        v.alertdelay = ini.ReadInteger(kSection, "alertdelay", kDefaultAlertDelay);
        if (v.alertdelay < 1) {
            v.alertdelay = kDefaultAlertDelay;
        }
        v.healthmaxage = ini.ReadInteger(kSection, "healthmaxage", kDefaultHealthMaxAge);
        if (v.healthmaxage < 1) {
            v.healthmaxage = kDefaultHealthMaxAge;
        }
        // One call publishes the whole reload, and the messages below are logged only after it.
        SetValues(v);
        // The raw text is checked again here only to warn; the message names the level
        // StoredTlsLevel actually chose.
        if (!ParseTlsLevel(smtptls)) {
            LogError("TConfig.LoadConfig", "Nieznany poziom szyfrowania smtptls=[" + smtptls +
                                               "], przyjęto " + TlsLevelName(v.smtptls));
        }

        // Only a file lacking all four connection keys counts as a failed load; a partly filled
        // one is logged as loaded.
        if (v.databaseip == kNotSet && v.databaseloc == kNotSet && v.login == kNotSet &&
            v.pass == kNotSet) {
            LogError("TConfig.LoadConfig", "Błąd wczytywania pliku config");
        } else {
            LogOk("Plik konfiguracyjny wczytany poprawnie");
        }
    } catch (const std::exception& e) {
        LogError("TConfig.LoadConfig", std::string("Błąd wczytywanie pliku config ") + e.what());
    }
}

bool TConfig::SaveConfig(const std::string& fileName) {
    AddLog("Zapisywanie pliku konfiguracyjnego " + fileName, 'L');
    try {
        const std::string path = GetConfigDir() + fileName;
        // Saves one consistent copy even if SetValues runs meanwhile.
        const ConfigValues v = Values();
        // Loading first keeps comments, order and unlisted keys; only the listed keys are
        // replaced.
        IniFile ini = IniFile::Load(path);
        const std::pair<const char*, std::string> entries[] = {
            {"databaseip", ToCp1250(v.databaseip)},
            {"databaseloc", ToCp1250(v.databaseloc)},
            {"login", ToCp1250(v.login)},
            {"pass", ScramblePassword(ToCp1250(v.pass))},
            {"BalloonTip", v.BalloonTip ? "1" : "0"},
            {"smtpsrv", ToCp1250(v.smtpsrv)},
            {"smtpport", std::to_string(v.smtpport)},
            {"smtpfrom", ToCp1250(v.smtpfrom)},
            {"smtplogin", ToCp1250(v.smtplogin)},
            {"smtppass", ScramblePassword(ToCp1250(v.smtppass))},
            {"smtptls", TlsLevelName(v.smtptls)},
            {"cafile", ToCp1250(v.cafile)},
        };
        // Every value is checked before the file is touched.
        for (const auto& [key, value] : entries) {
            // A scrambled password can hold a CR or LF byte, and Write then throws;
            // PasswordStoreProblem can detect that in advance.
            ini.Write(kSection, key, value);
        }
        // Only this call touches the disk.
        ini.Save(path);
        LogOk("Plik konfiguracyjny zapisany poprawnie");
        return true;
    } catch (const std::exception& e) {
        LogError("TConfig.SaveConfig", std::string("Błąd zapisywania pliku config ") + e.what());
        return false;
    }
}

TConfig& AppConfig() {
    std::lock_guard guard(g_appConfigLock);
    // Construction runs LoadConfig while g_appConfigLock is held, so nothing reached from it may
    // call AppConfig on this non-recursive mutex.
    if (!g_appConfig) {
        g_appConfig = std::make_unique<TConfig>();
    }
    return *g_appConfig;
}

void ReleaseAppConfig() {
    std::lock_guard guard(g_appConfigLock);
    // References from earlier AppConfig calls must not be used after this; the next call creates
    // and loads a new instance.
    g_appConfig.reset();
}

}  // namespace zz
