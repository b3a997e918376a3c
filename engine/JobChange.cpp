#include "engine/JobChange.h"

#include "base/Error.h"
#include "engine/JobTable.h"

namespace zz {

const char* JobChangeQuestion(JobChange change) {
    return change == JobChange::Queue ? "Czy chcesz ponownie zakolejkować to zadanie/zadania?"
                                      : "Czy chcesz usunąc to zadanie/zadania?";
}

bool OperatorMayChange(JobState state) {
    return state == ejsSent || state == ejsError;
}

void ApplyJobChange(TQuery& query, JobChange change, std::int64_t jobId, JobState shown) {
    // One statement that finds and changes the row: nobody can move the
    // job on between a look and the change.
    const bool changed = OperatorMayChange(shown) &&
                         (change == JobChange::Queue ? RequeueJob(query, jobId, shown)
                                                     : DeleteJob(query, jobId, shown)) > 0;
    if (!changed) {
        throw Error("Nie znaleziono JOBID");
    }
}

}  // namespace zz
