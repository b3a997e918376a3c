#include "programs/zavuzada-server/HttpSurface.h"

#include "base/Error.h"
#include "base/EventLog.h"
#include "config/Config.h"
#include "engine/ExportWorker.h"
#include "web/HttpRoutes.h"
#include "web/ListenerSettings.h"
#include "web/OperationsRoutes.h"
#include "web/dashboard/Dashboard.h"

namespace zz {

std::unique_ptr<HttpListener> StartHttpSurface(TExportWorker& /*worker*/) {
    const ConfigValues config = AppConfig().Values();
    if (config.httpaddr.empty()) {
        return nullptr;
    }
    const HttpListenerOptions options = ListenerSettings(config);
    // Complete before the listener starts: its threads read the table
    // without a lock.
    auto routes = std::make_shared<HttpRoutes>();
    AddOperationsRoutes(*routes);
    RegisterDashboard(*routes);
    try {
        auto listener = std::make_unique<HttpListener>(
            options, [routes](const HttpRequest& request) { return routes->Dispatch(request); });
        HttpAddress bound = options.address;
        bound.port = listener->Port();
        AddLog("Nasłuch HTTP na " + bound.ToString(), 'L');
        return listener;
    } catch (const Error& e) {
        // Exports matter more than their surface: a taken port is an error
        // row, and the server goes on without the listener.
        LogError("zavuzada-server", std::string(e.what()) + "; serwer działa bez nasłuchu HTTP");
        return nullptr;
    }
}

}  // namespace zz
