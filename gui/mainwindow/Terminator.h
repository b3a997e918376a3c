#pragma once
// The shutdown watchdog: counts ten seconds in steps of 100 ms; when no
// stop came by then, asks whether to end the process at once, and on Yes
// ends it with exit code 0 without any clean-up.
#include <atomic>
#include <chrono>
#include <thread>

namespace zz {

class TTerminator {
public:
    static constexpr std::chrono::milliseconds kLimit{10000};

    TTerminator();   // starts counting at once
    ~TTerminator();  // stops and waits
    TTerminator(const TTerminator&) = delete;
    TTerminator& operator=(const TTerminator&) = delete;

    void Terminate();  // the stop request
    void WaitFor();    // waits until the thread has ended (and so for the question)
    // True once the thread body has returned; lets the GUI thread wait while
    // it keeps serving the question box that this thread hands to it.
    bool Finished() const { return finished_.load(); }

    static const char* const kQuestion;
    static const char* const kCaption;

private:
    void Execute();

    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace zz
