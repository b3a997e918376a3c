#pragma once
// The listener's options as config.ini gives them: the address (`httpaddr`),
// HTTPS from `httpcert` and `httpkey`, and the rule that keeps the surface
// on this computer unless it is encrypted or the administrator says
// `httpinsecure=1`: passwords and session cookies cross the network.
#include "config/Config.h"
#include "web/HttpListener.h"

namespace zz {

// Throws zz::Error with the fault, a settings fault that stops the server:
// an address that is not valid, one of httpcert/httpkey without the other,
// a file that cannot be read, a non-loopback address without TLS or
// httpinsecure. Relative file paths are taken from the folder of config.ini.
HttpListenerOptions ListenerSettings(const ConfigValues& config);

}  // namespace zz
