#pragma once
// Main window link of the headless programs: log rows and status texts go to
// standard output, printed by a thread of its own that copies only new rows.
// The journal style opens each line with its syslog priority as journald
// reads it: "<3>" errors, "<5>" success, "<6>" progress.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "base/MainWindowLink.h"

namespace zz {

class ConsoleLink : public IMainWindowLink {
public:
    enum class Style { Kind, Journal };
    explicit ConsoleLink(Style style = Style::Kind);
    ~ConsoleLink() override;
    ConsoleLink(const ConsoleLink&) = delete;
    ConsoleLink& operator=(const ConsoleLink&) = delete;

    void StatusText(const std::string& text) override;
    void ErrorIndication() override {}
    void LogRowAdded() override;
    void JobsChanged() override {}
    int LogViewWidth() const override { return 862; }

    // Prints what is still pending and stops the printer.
    void Flush();

private:
    void PrintLoop();

    std::string Prefix(char kind) const;

    const Style style_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stop_ = false;
    std::thread printer_;
};

}  // namespace zz
