// zavuzada-server --resend JOBID
#include <cstdio>
#include <optional>

#include "base/EventLog.h"
#include "engine/ResendJob.h"
#include "programs/zavuzada-server/Admin.h"
#include "programs/zavuzada-server/JobNumber.h"

namespace zz {

// A text that is not a positive number exits with 2; otherwise exit 0 means the attempt's result
// was kAttemptSent.
int ResendCommand(const std::string& jobId) {
    const std::optional<int> number = ParseJobNumber(jobId);
    if (!number) {
        std::fprintf(stderr, "--resend: niepoprawny numer zadania [%s]\n", jobId.c_str());
        return 2;
    }
    const int id = *number;
    try {
        const AttemptRecord record = ResendJob(id);
        // The printed line shows the attempt number, the destination and its result, then the
        // server's reply when sent, or the error message otherwise.
        std::printf("Próba %d (%s): %s, %s\n", record.attempt, record.destination.c_str(),
                    record.result.c_str(),
                    (record.result == kAttemptSent ? record.reply : record.errMsg).c_str());
        return record.result == kAttemptSent ? 0 : 1;
    } catch (const std::exception& e) {
        // A resend that throws is logged and gives 1, like a failed attempt.
        LogError("Ponowna wysyłka", e.what());
        return 1;
    }
}

}  // namespace zz
