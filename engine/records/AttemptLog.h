#pragma once
// The delivery records as units of work: an attempt is begun (its row
// committed, its copy kept) before anything is sent, and its outcome stored
// afterwards, by the job's write-back (engine/WriteStatus.h) or on its own.
// The front ends (window, server commands, dashboard) read a job's records
// with ReadJobAttempts.
#include <functional>
#include <string>
#include <vector>

#include "engine/records/AttemptTable.h"

namespace zz {

class TDbAdapter;

struct BegunAttempt {
    std::int64_t attemptId = 0;
    int number = 0;  // the job's attempt number
    KeptCopy copy;
};

// Makes the kept copy under the given name (empty: hash only, keep nothing).
using CopyMaker = std::function<KeptCopy(const std::string& name)>;

// One unit of work on adapter: rows of the job that an earlier run left
// begun are marked interrupted, each with an error row in the event log (the
// documents may arrive twice); the attempt is numbered, its copy made by keep
// (a resend passes the copy it sends again) and its row inserted as begun;
// committed. Throws zz::Error; a copy made for a row that was not written is
// removed again.
BegunAttempt BeginAttempt(TDbAdapter& adapter, const AttemptStart& start, const CopyMaker& keep);

// Stores the outcome in a unit of work of its own. Never throws; false (the
// failure logged) when the database did not take it.
bool FinishAttempt(TDbAdapter& adapter, const AttemptEnd& end);

// Every record of job jobId, newest first, over a connection of its own to
// the configured database. Throws zz::Error.
std::vector<AttemptRecord> ReadJobAttempts(int jobId);

}  // namespace zz
