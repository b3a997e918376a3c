#pragma once
// Rows for the systemd journal: whether standard output is the journal's
// stream, and one entry sent through the journal's own API, so that it can
// carry the job's fields beside its text.
#include <string>

#include "base/LogContext.h"

namespace zz {

// systemd connected standard output to the journal: $JOURNAL_STREAM names
// its device and inode.
bool StdoutIsJournal();
// Standard output is a socket: the journal's stream itself, not a file that a
// caller handed on with $JOURNAL_STREAM still set.
bool StdoutIsSocket();

// One journal entry: MESSAGE=text with its syslog priority, the program's
// SYSLOG_IDENTIFIER, and the fields of context when it names a job. False
// when the journal did not take it.
bool SendToJournal(int priority, const std::string& text, const LogContext& context);

}  // namespace zz
