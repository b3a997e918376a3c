#pragma once
// The status write-back of one job: stores its state, error text and
// delivery attempts in its VEX_JOB row (the job's number and document) through
// the job's adapter, then tells the window the jobs changed. A row that is
// gone is logged. The outcome of the job's delivery attempt, when there is
// one, goes into its record in the same transaction. Never throws; false when
// the database did not take the change (no connection, the statement or its
// commit failed).
#include <optional>
#include <string>

#include "engine/JobState.h"
#include "engine/JobTable.h"
#include "engine/records/AttemptTable.h"

namespace zz {

class TDbAdapter;

// dokument: the row's document as the job read it; none when the job never
// got to read its row (its load failed first): the row's own is matched then.
bool WriteJobStatus(TDbAdapter& adapter, int jobId, const std::optional<std::string>& dokument,
                    JobState state, const std::string& errMsg, const JobAttempts& attempts = {},
                    const AttemptEnd* attempt = nullptr);

}  // namespace zz
