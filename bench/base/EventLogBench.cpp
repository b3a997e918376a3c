// Cost of logging: one 250-character message (three rows) from one and from
// four threads, and the time to fill the store up to its 63999 rows.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/EventLog.h"

namespace {

class NullLink : public zz::IMainWindowLink {
public:
    void StatusText(const std::string&) override {}
    void ErrorIndication() override {}
    void LogRowAdded() override {}
    void JobsChanged() override {}
    int LogViewWidth() const override { return 862; }
};

double MicrosPerMessage(int threads, int messagesPerThread) {
    std::string message;
    // Appending "ąb" 125 times gives the 250-character message; "ą" is not ASCII, so the message
    // takes more bytes than characters.
    for (int i = 0; i < 125; ++i) {
        message += "ąb";
    }
    // The store is emptied before each measurement, so both thread counts start from the same fill
    // level and the second run does not count the first run's rows.
    zz::EventLog::Instance().Clear();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        // The lambda captures `message` and `messagesPerThread` by reference; that is sound only
        // because every writer is joined before the function returns.
        writers.emplace_back([&] {
            for (int i = 0; i < messagesPerThread; ++i) {
                zz::AddLog(message);
            }
        });
    }
    for (auto& w : writers) {
        w.join();
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    // The two calls send the same total: 1 × 20000 and 4 × 5000 are both 20000 messages. This
    // keeps the per-message averages comparable.
    return took.count() / (threads * messagesPerThread);
}

}  // namespace

int main() {
    NullLink link;
    // The null link is attached before any logging and detached before `link` leaves scope at the
    // end of main.
    zz::EventLog::Instance().Attach(&link);
    std::printf("250-char message, 1 thread:  %.2f us\n", MicrosPerMessage(1, 20000));
    std::printf("250-char message, 4 threads: %.2f us\n", MicrosPerMessage(4, 5000));

    zz::EventLog::Instance().Clear();
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < zz::EventLog::kMaxRows; ++i) {
        zz::AddLog("Oczekiwanie na zadania");
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("fill 63999 rows: %.1f ms, copy for the view: ", took.count());
    const auto copyStart = std::chrono::steady_clock::now();
    // This times the copy that a view would take of the full store; `rows.size()` shows how many
    // rows the store actually held.
    const auto rows = zz::EventLog::Instance().Rows();
    const std::chrono::duration<double, std::milli> copy =
        std::chrono::steady_clock::now() - copyStart;
    std::printf("%.1f ms (%zu rows)\n", copy.count(), rows.size());
    zz::EventLog::Instance().Detach();
    return 0;
}
