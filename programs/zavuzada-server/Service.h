#pragma once
// The headless server's main job: the export worker under a service manager,
// until SIGINT or SIGTERM.
namespace zz {

// Takes the per-computer lock (unless skipLock), brings the schema up to
// date, runs the worker and, on a stop signal, lets the job in hand reach
// its final state. The process's exit code.
int RunService(bool skipLock);

}  // namespace zz
