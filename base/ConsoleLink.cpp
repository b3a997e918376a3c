#include "base/ConsoleLink.h"

#include <cstdio>

#include "base/EventLog.h"
#include "base/JournalStream.h"

namespace zz {
namespace {

int Priority(char kind) {
    return kind == 'R' ? 3 : kind == 'S' ? 5 : 6;
}

}  // namespace

ConsoleLink::ConsoleLink(Style style)
    : style_(style),
      journal_(style == Style::Journal && StdoutIsJournal()),
      journalApi_(journal_ && StdoutIsSocket()),
      printer_([this] { PrintLoop(); }) {
    EventLog::Instance().AddTap(this);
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
    if (!journalApi_ || !SendToJournal(6, "[Stan] " + text, {})) {
        std::printf("%s[Stan] %s\n", style_ == Style::Journal ? "<6>" : "", text.c_str());
        std::fflush(stdout);
    }
}

// Called under the log lock: only keeps the message for the printer.
void ConsoleLink::MessageAdded(const LogMessage& message) {
    {
        std::lock_guard guard(lock_);
        pending_.push_back(message);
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
    return "<" + std::to_string(Priority(kind)) + ">";
}

void ConsoleLink::PrintLoop() {
    for (;;) {
        std::vector<LogMessage> messages;
        bool last;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return !pending_.empty() || stop_; });
            messages.swap(pending_);
            last = stop_;
        }
        for (const LogMessage& message : messages) {
            // Each line of a message (a database error's continuation lines)
            // carries the priority, so that a filter by priority shows all.
            const std::string head =
                Prefix(message.kind) + (journal_ ? std::string() : message.stamp + ": ");
            std::size_t at = 0;
            while (at < message.text.size()) {
                std::size_t end = message.text.find('\n', at);
                if (end == std::string::npos) {
                    end = message.text.size();
                }
                std::size_t stop = end;
                if (stop > at && message.text[stop - 1] == '\r') {
                    --stop;
                }
                const std::string line = message.text.substr(at, stop - at);
                at = end + 1;
                if (line.empty() && at >= message.text.size()) {
                    break;  // the break that ends the message opens no line
                }
                // The journal's API carries the job's fields; its stream
                // still takes the line should the API refuse it.
                if (!journalApi_ || !SendToJournal(Priority(message.kind), line, message.context)) {
                    std::printf("%s%s\n", head.c_str(), line.c_str());
                }
            }
        }
        std::fflush(stdout);
        if (last) {
            return;
        }
    }
}

}  // namespace zz
