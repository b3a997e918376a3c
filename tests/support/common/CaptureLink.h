#pragma once
// A main window link that records what the core tells the window: the status
// texts in order and how often the error indication and the job notice came.
// Safe to call from the worker's thread while a test reads it.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/common/NullLink.h"

namespace zz::test {

class CaptureLink : public NullLink {
public:
    void StatusText(const std::string& text) override {
        std::lock_guard<std::mutex> guard(lock_);
        statuses_.push_back(text);
    }
    void ErrorIndication() override { ++errorIndications; }
    void JobsChanged() override { ++jobsChanged; }

    std::vector<std::string> Statuses() const {
        std::lock_guard<std::mutex> guard(lock_);
        return statuses_;
    }
    void ClearStatuses() {
        std::lock_guard<std::mutex> guard(lock_);
        statuses_.clear();
    }

    std::atomic<int> errorIndications{0};
    std::atomic<int> jobsChanged{0};

private:
    mutable std::mutex lock_;
    std::vector<std::string> statuses_;
};

}  // namespace zz::test
