#pragma once
// The server's HTTP surface: one listener at `httpaddr` answering the routes
// of web/, started beside the worker and stopped before it.
#include <memory>

#include "web/HttpListener.h"

namespace zz {

class TExportWorker;

// Nothing when `httpaddr` is empty or cannot be bound (an error row says
// so). Throws zz::Error when the address is not valid, or reaches beyond
// this computer without TLS or httpinsecure, or the TLS files cannot be
// read: a settings fault.
std::unique_ptr<HttpListener> StartHttpSurface(TExportWorker& worker);

}  // namespace zz
