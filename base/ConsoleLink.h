#pragma once
// Main window link of the headless program: log rows and status texts go to
// standard output.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "base/MainWindowLink.h"

namespace zz {

class ConsoleLink : public IMainWindowLink {
public:
    ConsoleLink();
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

    std::mutex lock_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stop_ = false;
    std::thread printer_;
};

}  // namespace zz
