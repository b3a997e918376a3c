// zavuzada-server --resend JOBID
#include <charconv>
#include <cstdio>

#include "base/EventLog.h"
#include "engine/ResendJob.h"
#include "programs/zavuzada-server/Admin.h"

namespace zz {

int ResendCommand(const std::string& jobId) {
    int id = 0;
    const auto [end, error] = std::from_chars(jobId.data(), jobId.data() + jobId.size(), id);
    if (error != std::errc() || end != jobId.data() + jobId.size() || id <= 0) {
        std::fprintf(stderr, "--resend: niepoprawny numer zadania [%s]\n", jobId.c_str());
        return 2;
    }
    try {
        const AttemptRecord record = ResendJob(id);
        std::printf("Próba %d (%s): %s, %s\n", record.attempt, record.destination.c_str(),
                    record.result.c_str(),
                    (record.result == kAttemptSent ? record.reply : record.errMsg).c_str());
        return record.result == kAttemptSent ? 0 : 1;
    } catch (const std::exception& e) {
        LogError("Ponowna wysyłka", e.what());
        return 1;
    }
}

}  // namespace zz
