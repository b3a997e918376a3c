#pragma once
// What a generator needs of the server besides the job's record: the folders
// and the configured database location. The server takes it once per job
// and hands it to the generator child with the record.
#include <cstdint>
#include <string>

namespace zz {

enum class GeneratorKind : std::uint8_t { Native = 1, Script = 2 };

struct GeneratorEnvironment {
    std::string pluginsDir;       // GetPluginsDir()
    std::string phpDir;           // GetPhpDir()
    std::string exchangeDbfPath;  // the job's exchange DBF file, GetDbfFileName(jobId)
    std::string databaseIp;       // config.ini databaseip, as loaded
    std::string databaseLoc;      // config.ini databaseloc, as loaded

    // The running server's values for the job.
    static GeneratorEnvironment ForJob(int jobId);
};

}  // namespace zz
