#include "programs/zavuzada-server/ServiceLink.h"

#include <systemd/sd-daemon.h>

#include <cstring>

#include "config/Config.h"

namespace zz {

namespace {

// The worker's own texts (engine/ExportWorker.cpp) that this link reads.
constexpr const char* kWorkerSource = "TExportWorker ";
constexpr const char* kIdle = "Oczekiwanie na zadania";
constexpr const char* kNoDatabase = "Brak połączenia z bazą danych";

std::string Database() {
    const ConfigValues config = AppConfig().Values();
    return config.databaseip + ":" + config.databaseloc;
}

}  // namespace

ServiceLink::ServiceLink() : ConsoleLink(Style::Journal) {}

// Called with the log lock held: only notes the message.
void ServiceLink::MessageAdded(const LogMessage& message) {
    ConsoleLink::MessageAdded(message);
    // An error is "source message".
    if (message.kind != 'R' || message.text.rfind(kWorkerSource, 0) != 0) {
        return;
    }
    std::lock_guard guard(lock_);
    if (cycleError_.empty()) {
        const std::string text = message.text.substr(std::strlen(kWorkerSource));
        cycleError_ = text.substr(0, text.find_first_of("\r\n"));  // its first line
    }
}

void ServiceLink::StatusText(const std::string& text) {
    std::string state = text;
    {
        // Every cycle ends with a status text: the errors seen belong to it.
        std::lock_guard guard(lock_);
        if (text == kIdle && !cycleError_.empty()) {
            state = cycleError_ == kNoDatabase ? cycleError_ + " " + Database() : cycleError_;
        }
        cycleError_.clear();
    }
    Show(state);
}

void ServiceLink::Show(const std::string& state) {
    ConsoleLink::StatusText(state);
    {
        // A stopping server stays so until it ends, whatever its last cycle says.
        std::lock_guard guard(lock_);
        if (state == shown_ || stopping_) {
            return;
        }
    }
    Tell("", state);
}

void ServiceLink::Tell(const char* notice, const std::string& state) {
    {
        std::lock_guard guard(lock_);
        shown_ = state;
    }
    sd_notifyf(0, "%sSTATUS=%s", notice, state.c_str());
}

void ServiceLink::Ready() {
    Tell("READY=1\n", "Łączenie z bazą danych " + Database());
}

void ServiceLink::Reloading() {
    sd_notify(0, "RELOADING=1");
}

void ServiceLink::Reloaded() {
    sd_notify(0, "READY=1");
}

void ServiceLink::Stopping() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    Tell("STOPPING=1\n", "Zatrzymywanie serwera: kończę zadania w toku");
}

void ServiceLink::Alive() {
    sd_notify(0, "WATCHDOG=1");
}

}  // namespace zz
