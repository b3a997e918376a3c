#pragma once
// The database of config.ini as the program is configured now, and the host's
// MAT_CFG parameters read and written through it.
#include <string>

#include "db/DbSettings.h"

namespace zz {

// The connection settings of AppConfig() as they are at the call.
DbSettings ConfiguredDatabase();

// Each call uses an adapter of its own on ConfiguredDatabase().
std::string GetCfgValue(const std::string& name);
void SetCfgValue(const std::string& name, const std::string& value);

}  // namespace zz
