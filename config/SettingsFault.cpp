/*
 * Checks config.ini as it stands on disk and returns one message naming every problem found, or
 * nothing. It looks for a missing file, connection keys that are empty or "ERR", an smtptls value
 * ParseTlsLevel rejects, and a cafile that cannot be read. The program's configuration is left
 * unchanged.
 */
#include "config/SettingsFault.h"

#include <unistd.h>

#include <exception>
#include <vector>

#include "base/Encoding.h"
#include "base/WorkDirs.h"
#include "config/IniFile.h"
#include "config/TlsLevel.h"

namespace zz {
namespace {

constexpr const char* kSection = "config";

// The keys without which no connection to the database can be made.
constexpr const char* kDatabaseKeys[] = {"databaseip", "databaseloc", "login", "pass"};

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

}  // namespace

std::optional<std::string> SettingsFault(const std::string& fileName) {
    const std::string path = GetConfigDir() + fileName;
    // Checked first because IniFile::Load would take a missing file as empty and report every
    // database key missing instead.
    if (::access(path.c_str(), F_OK) != 0) {
        return "Brak pliku ustawień " + path;
    }
    try {
        const IniFile ini = IniFile::Load(path);
        std::vector<std::string> faults;
        std::vector<std::string> missing;
        for (const char* key : kDatabaseKeys) {
            const std::string value = Trim(ini.Read(kSection, key).value_or(""));
            // "ERR" is what LoadConfig stores for a missing key, so a file saved back with it
            // still counts as missing.
            if (value.empty() || value == "ERR") {
                missing.push_back(key);
            }
        }
        if (!missing.empty()) {
            faults.push_back("brak " + Joined(missing, ", "));
        }
        // Only a value that is present is judged; a missing smtptls takes the default.
        if (const auto tls = ini.Read(kSection, "smtptls"); tls && !ParseTlsLevel(*tls)) {
            faults.push_back("nieznany poziom szyfrowania smtptls=[" + FromCp1250(*tls) + "]");
        }
        if (std::string cafile = Trim(FromCp1250(ini.Read(kSection, "cafile").value_or("")));
            !cafile.empty()) {
            // A relative path is taken from the settings folder, as the cafile rule in
            // ConfigValues says.
            if (cafile.front() != '/') {
                cafile = GetConfigDir() + cafile;
            }
            if (::access(cafile.c_str(), R_OK) != 0) {
                faults.push_back("nie można odczytać pliku zaufanych certyfikatów (cafile) " +
                                 cafile);
            }
        }
        if (faults.empty()) {
            return std::nullopt;
        }
        return "Błędne ustawienia w " + path + ": " + Joined(faults, "; ");
    } catch (const std::exception& e) {
        // Load errors become the message, so the caller gets no exception.
        return "Nie można odczytać pliku ustawień " + path + ": " + e.what();
    }
}

}  // namespace zz
