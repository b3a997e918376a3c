#pragma once
// One alert mail through the global SMTP account of config.ini, at its TLS
// level, from its sender address to `alertto`.
#include "config/Config.h"
#include "engine/alerts/AlertBook.h"

namespace zz {

// Throws zz::Error or zz::DeliveryError with the cause.
void SendAlertMail(const AlertMail& mail, const ConfigValues& config);

}  // namespace zz
