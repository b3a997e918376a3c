#pragma once
// The headless server's main job: the export worker under a service manager,
// until SIGINT or SIGTERM.
namespace zz {

class ServiceLink;

// The exit status of settings that cannot work (EX_CONFIG): the unit does
// not start the server again on it (RestartPreventExitStatus=).
inline constexpr int kSettingsFaultExit = 78;

// Checks config.ini first: settings that cannot work end the server with one
// error row and kSettingsFaultExit. Then loads them, takes the per-computer
// lock (unless skipLock), runs the worker, told to the service manager
// through link, and, on a stop signal, lets the job in hand reach its final
// state. The process's exit code.
int RunService(ServiceLink& link, bool skipLock);

}  // namespace zz
