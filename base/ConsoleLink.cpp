#include "base/ConsoleLink.h"

#include <cstdio>

#include "base/EventLog.h"

namespace zz {

ConsoleLink::ConsoleLink() : printer_([this] { PrintLoop(); }) {}

ConsoleLink::~ConsoleLink() {
    Flush();
}

void ConsoleLink::StatusText(const std::string& text) {
    std::printf("[Stan] %s\n", text.c_str());
    std::fflush(stdout);
}

// Called under the log lock: only flags the printer, which reads the rows
// on its own thread.
void ConsoleLink::LogRowAdded() {
    {
        std::lock_guard guard(lock_);
        pending_ = true;
    }
    wake_.notify_one();
}

void ConsoleLink::Flush() {
    {
        std::lock_guard guard(lock_);
        if (stop_) {
            return;
        }
        stop_ = true;
    }
    wake_.notify_one();
    printer_.join();
}

void ConsoleLink::PrintLoop() {
    std::size_t printed = 0;
    for (;;) {
        bool last;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return pending_ || stop_; });
            pending_ = false;
            last = stop_;
        }
        const auto rows = EventLog::Instance().Rows();
        if (rows.size() < printed) {
            printed = 0;  // the store emptied itself
        }
        for (; printed < rows.size(); ++printed) {
            std::printf("%c %s\n", rows[printed].kind, rows[printed].text.c_str());
        }
        std::fflush(stdout);
        if (last) {
            return;
        }
    }
}

}  // namespace zz
