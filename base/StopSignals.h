#pragma once
// SIGINT and SIGTERM are never delivered to a handler: they are blocked in
// every thread from the start of main (so neither a thread of ours nor one of
// the database client's ever sees them) and taken on purpose, with sigwait or
// a signalfd, by the thread that runs the orderly stop.
#include <chrono>
#include <csignal>

namespace zz {

// The set of the stop signals: SIGINT, SIGTERM.
sigset_t StopSignalSet();
// Call first in main, before any thread exists, so that all inherit the mask.
void BlockStopSignals();
// Waits up to timeout for a stop signal; its number, or 0 after the timeout.
int WaitForStopSignal(std::chrono::milliseconds timeout);

}  // namespace zz
