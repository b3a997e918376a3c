#pragma once
// Main window link of the headless programs: log rows and status texts go to
// standard output. Rows reach it through the log's tap as they are appended,
// so that none is lost when the store empties itself, and a thread of its own
// prints them; the window program uses it as the tap alone.
// The journal style opens each line with its syslog priority as journald
// reads it: "<3>" errors, "<5>" success, "<6>" progress.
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
    void RowAppended(const LogRow& row) override;
    void JobsChanged() override {}
    int LogViewWidth() const override { return 862; }

    // Prints what is still pending, stops the printer and removes the tap.
    void Flush();

private:
    void PrintLoop();

    std::string Prefix(char kind) const;

    const Style style_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<LogRow> pending_;
    std::string lastStatus_;
    bool stop_ = false;
    std::thread printer_;
};

}  // namespace zz
