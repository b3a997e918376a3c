#pragma once
// The main window link of the server under a service manager: the console
// link in the journal's form, whose state is also told to systemd (sd_notify
// STATUS=), so that systemctl status shows what the server does: waiting for
// jobs, a job in hand, standing by, or no database. A worker cycle that
// could not reach the database, or failed otherwise, ends with the worker's
// usual "Oczekiwanie na zadania"; the state then names the failure instead.
#include <mutex>
#include <string>

#include "base/ConsoleLink.h"

namespace zz {

class ServiceLink : public ConsoleLink {
public:
    ServiceLink();

    void StatusText(const std::string& text) override;
    void MessageAdded(const LogMessage& message) override;

    // READY=1 with the state before the first cycle; call it before the
    // worker starts.
    void Ready();
    // RELOADING=1 and, once the settings are read again, READY=1.
    void Reloading();
    void Reloaded();
    // STOPPING=1 with the state of a server finishing its job in hand.
    void Stopping();
    // WATCHDOG=1.
    void Alive();

private:
    void Show(const std::string& state);
    // sd_notify of notice (lines ending in '\n') and STATUS=state.
    void Tell(const char* notice, const std::string& state);

    std::mutex lock_;
    std::string cycleError_;  // the first error of the worker in this cycle
    std::string shown_;       // the state last told
    bool stopping_ = false;
};

}  // namespace zz
