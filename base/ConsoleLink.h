#pragma once
// Main window link of the headless programs: log messages and status texts go
// to standard output. Messages reach it whole through the log's tap, so that
// none is lost when the store empties itself and none is cut to the view's
// width, and a thread of its own prints them, one output line per line of a
// message; the window program uses it as the tap alone.
// The journal style opens every line with its syslog priority as journald
// reads it: "<3>" errors, "<5>" success, "<6>" progress. When standard output
// is the journal itself ($JOURNAL_STREAM names it), the journal's own time
// stamp stands alone, and each line goes through the journal's API instead,
// with the fields of the job it belongs to (base/LogContext.h).
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <vector>

#include "base/EventLog.h"
#include "base/MainWindowLink.h"

namespace zz {

class ConsoleLink : public IMainWindowLink, public ILogTap {
public:
    enum class Style { Kind, Journal };
    explicit ConsoleLink(Style style = Style::Kind);
    ~ConsoleLink() override;
    ConsoleLink(const ConsoleLink&) = delete;
    ConsoleLink& operator=(const ConsoleLink&) = delete;

    void StatusText(const std::string& text) override;
    void ErrorIndication() override {}
    void LogRowAdded() override {}
    void MessageAdded(const LogMessage& message) override;
    void JobsChanged() override {}
    int LogViewWidth() const override { return 862; }

    // Prints what is still pending, stops the printer and removes the tap.
    void Flush();

private:
    void PrintLoop();

    std::string Prefix(char kind) const;

    const Style style_;
    // Standard output is the journal, which stamps every line itself.
    const bool journal_;
    // ... and a socket: rows go through the journal's API with their fields.
    const bool journalApi_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<LogMessage> pending_;
    std::string lastStatus_;
    bool stop_ = false;
    std::thread printer_;
};

}  // namespace zz
