#include "base/ConsoleLink.h"

#include <cstdio>

#include "base/EventLog.h"

namespace zz {

ConsoleLink::ConsoleLink(Style style) : style_(style), printer_([this] { PrintLoop(); }) {}

ConsoleLink::~ConsoleLink() {
    Flush();
}

void ConsoleLink::StatusText(const std::string& text) {
    std::printf("%s[Stan] %s\n", style_ == Style::Journal ? "<6>" : "", text.c_str());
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

std::string ConsoleLink::Prefix(char kind) const {
    if (style_ == Style::Kind) {
        return std::string(1, kind) + " ";
    }
    return kind == 'R' ? "<3>" : kind == 'S' ? "<5>" : "<6>";
}

void ConsoleLink::PrintLoop() {
    std::size_t printed = 0;
    std::uint64_t seen = 0;  // the log's version after the rows printed so far
    for (;;) {
        bool last;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return pending_ || stop_; });
            pending_ = false;
            last = stop_;
        }
        std::uint64_t version = 0;
        auto rows = EventLog::Instance().RowsFrom(printed, &version);
        if (version - seen != rows.size()) {
            // The store emptied itself since: its rows are all new.
            printed = 0;
            rows = EventLog::Instance().RowsFrom(0, &version);
        }
        seen = version;
        for (const LogRow& row : rows) {
            std::printf("%s%s\n", Prefix(row.kind).c_str(), row.text.c_str());
        }
        printed += rows.size();
        std::fflush(stdout);
        if (last) {
            return;
        }
    }
}

}  // namespace zz
