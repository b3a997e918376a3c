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

// The headless server also takes SIGHUP, a service manager's reload (and a
// terminal's hang-up), on purpose: it reads config.ini again and goes on.
inline constexpr int kReloadSignal = SIGHUP;
// BlockStopSignals, and SIGHUP with them.
void BlockStopAndReloadSignals();
// Waits up to timeout for a stop signal or SIGHUP; its number, or 0.
int WaitForStopOrReloadSignal(std::chrono::milliseconds timeout);

}  // namespace zz
