#pragma once
// Whether config.ini can work at all, checked before a server starts on it:
// the file is there and readable, the database is named with its user and
// password, the TLS level of the global account is known and its cafile
// readable. Reads the file itself and logs nothing.
#include <optional>
#include <string>

namespace zz {

// One text naming every fault of the file fileName in the settings folder
// (GetConfigDir()), or nothing when there is none. Never throws.
std::optional<std::string> SettingsFault(const std::string& fileName);

}  // namespace zz
