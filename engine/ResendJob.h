#pragma once
// Resend without generating: the bytes kept from a job's last delivery go
// again, as they were, to its module's destination as it is now; a new
// delivery record of kind resend says what came of it. Re-queuing
// (JobTable.h, RequeueJob) is the other way: it generates the documents anew
// from today's data.
//
// A mail is sent with a new envelope (the sender and recipients of the
// module now) around the same MIME text, and so with the same Message-ID:
// the partner gets the very message whose SHA-256 is on record, and a mail
// system that already holds it can tell the copy from a new document. FTP
// stores the kept files again under their names.
//
// For the window, the server's --resend and the dashboard alike.
#include "engine/records/AttemptTable.h"

namespace zz {

// Sends the kept copy of job jobId again over connections of its own to the
// configured database and the partner's server. The job's row is not
// touched: it stays ejsSent whatever the resend comes to. Returns the
// resend's record, sent or failed (a failed send is a failed record, not an
// exception). Throws zz::Error, sending nothing, when the job is gone or not
// ejsSent, has no kept copy, its copy was pruned or no longer matches its
// SHA-256, or its module now delivers the other way (mail against FTP).
AttemptRecord ResendJob(int jobId);

}  // namespace zz
