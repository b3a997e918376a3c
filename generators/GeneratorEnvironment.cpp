#include "generators/GeneratorEnvironment.h"

#include "base/WorkDirs.h"
#include "config/Config.h"
#include "documents/ExchangeDbf.h"

namespace zz {

GeneratorEnvironment GeneratorEnvironment::ForJob(int jobId) {
    GeneratorEnvironment environment;
    environment.pluginsDir = GetPluginsDir();
    environment.phpDir = GetPhpDir();
    // Each job's document has its own exchange file, written when the job
    // was loaded: scripts of a cycle never see another job's document.
    environment.exchangeDbfPath = GetDbfFileName(jobId);
    const ConfigValues config = AppConfig().Values();
    environment.databaseIp = config.databaseip;
    environment.databaseLoc = config.databaseloc;
    return environment;
}

}  // namespace zz
