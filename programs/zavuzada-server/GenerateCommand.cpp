// zavuzada-server --generate JOBID FOLDER
#include <sys/stat.h>

#include <cstdio>
#include <optional>

#include "base/EventLog.h"
#include "base/WorkDirs.h"
#include "engine/ExportJob.h"
#include "programs/zavuzada-server/Admin.h"
#include "programs/zavuzada-server/JobNumber.h"

namespace zz {

// A text that is not a positive number exits with 2, apart from 1 for a failed generation.
int GenerateCommand(const std::string& jobId, const std::string& dir) {
    const std::optional<int> number = ParseJobNumber(jobId);
    if (!number) {
        std::fprintf(stderr, "--generate: niepoprawny numer zadania [%s]\n", jobId.c_str());
        return 2;
    }
    const int id = *number;
    try {
        TExportJob job(id);
        job.GenerateInto(dir);
        // The files are listed from the job's own folder, each with its size from stat.
        for (const std::string& name : ListFiles(job.Dir(), "*")) {
            // Zero-initialised, so a file that stat cannot read is printed as 0 B.
            struct stat info {};
            ::stat((job.Dir() + name).c_str(), &info);
            std::printf("Plik: %s%s (%lld B)\n", job.Dir().c_str(), name.c_str(),
                        static_cast<long long>(info.st_size));
        }
    } catch (const std::exception& e) {
        // The failure goes to the log, not to standard error.
        LogError("Generowanie próbne", e.what());
        return 1;
    }
    return 0;
}

}  // namespace zz
