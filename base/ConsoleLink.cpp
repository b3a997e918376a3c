#include "base/ConsoleLink.h"

#include <cstdio>

#include "base/EventLog.h"

namespace zz {

ConsoleLink::ConsoleLink(Style style) : style_(style), printer_([this] { PrintLoop(); }) {
    EventLog::Instance().SetTap(this);
}

ConsoleLink::~ConsoleLink() {
    Flush();
}

void ConsoleLink::StatusText(const std::string& text) {
    {
        // Every cycle sets its status; the output gets only a change.
        std::lock_guard guard(lock_);
        if (text == lastStatus_) {
            return;
        }
        lastStatus_ = text;
    }
    std::printf("%s[Stan] %s\n", style_ == Style::Journal ? "<6>" : "", text.c_str());
    std::fflush(stdout);
}

// Called under the log lock: only keeps the row for the printer.
void ConsoleLink::RowAppended(const LogRow& row) {
    {
        std::lock_guard guard(lock_);
        pending_.push_back(row);
    }
    wake_.notify_one();
}

void ConsoleLink::Flush() {
    EventLog::Instance().RemoveTap(this);  // rows from now on are not printed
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
    for (;;) {
        std::vector<LogRow> rows;
        bool last;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return !pending_.empty() || stop_; });
            rows.swap(pending_);
            last = stop_;
        }
        for (const LogRow& row : rows) {
            std::printf("%s%s\n", Prefix(row.kind).c_str(), row.text.c_str());
        }
        std::fflush(stdout);
        if (last) {
            return;
        }
    }
}

}  // namespace zz
