/*
 * Reads and writes host configuration values through the database named by AppConfig() at each
 * call, so a reloaded config.ini takes effect at the next call.
 */
#include "config/CfgValues.h"

#include "config/Config.h"
#include "db/DbAdapter.h"

namespace zz {

DbSettings ConfiguredDatabase() {
    const ConfigValues values = AppConfig().Values();
    return {values.databaseip, values.databaseloc, values.login, values.pass};
}

std::string GetCfgValue(const std::string& name) {
    return GetCfgValue(ConfiguredDatabase(), name);
}

void SetCfgValue(const std::string& name, const std::string& value) {
    SetCfgValue(ConfiguredDatabase(), name, value);
}

}  // namespace zz
