// The monitor side of the main window: whether another process's worker
// holds the database's lease at start-up, and the status text that names the
// computer running the jobs.
#include <exception>
#include <string>

#include "base/EventLog.h"
#include "db/DbAdapter.h"
#include "db/Query.h"
#include "engine/WorkerLease.h"
#include "gui/mainwindow/FMain.h"
#include "gui/mainwindow/MainWindowLinkQt.h"

namespace zz {

bool TFMain::AnotherWorkerActive() {
    if (!adapter_ || !adapter_->IsConnected())
        return false;
    try {
        TQuery query(*adapter_);
        return HeldByAnotherWorker(ReadLeaseHolder(query));
    } catch (const std::exception& e) {
        // Unknown: the window runs its worker, whose own lease then decides
        // whether it runs jobs or stands by.
        LogError("TFMain.FormActivate", e.what());
        return false;
    }
}

void TFMain::ShowMonitorState() {
    std::string text = kMonitorStatusPrefix;
    if (!adapter_ || !adapter_->IsConnected()) {
        text += "brak połączenia z bazą danych";
    } else {
        try {
            TQuery query(*adapter_);
            const LeaseHolder holder = ReadLeaseHolder(query);
            text += holder.live ? "zadania wykonuje " + holder.host
                                : "żaden komputer nie wykonuje zadań";
        } catch (const std::exception&) {
            // Shown each poll, logged by none: the views' refresh already
            // reports a database that fails.
            text += "nie wiadomo, kto wykonuje zadania";
        }
    }
    if (StatusText().toStdString() != text)
        link_->StatusText(text);
}

}  // namespace zz
