#include "generators/GeneratorEnvironment.h"

#include "config/Config.h"
#include "jobs/files/WorkDirs.h"

namespace zz {

GeneratorEnvironment GeneratorEnvironment::Current() {
    GeneratorEnvironment environment;
    environment.pluginsDir = GetPluginsDir();
    environment.phpDir = GetPhpDir();
    environment.exchangeDbfPath = GetTmpDir() + "zefo.dbf";
    const ConfigValues config = AppConfig().Values();
    environment.databaseIp = config.databaseip;
    environment.databaseLoc = config.databaseloc;
    return environment;
}

}  // namespace zz
