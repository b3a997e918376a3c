/*
 * Runs a shutdown watchdog on its own thread, started by the constructor. Execute sleeps in 100 ms
 * steps until Terminate sets stop_ or kLimit passes, then asks through MessageBoxes whether to end
 * the process and calls _exit(0) on Yes. finished_ is set on every return from Execute. The
 * destructor requests a stop and joins.
 */
#include "gui/mainwindow/Terminator.h"

#include <unistd.h>

#include "base/MessageBoxes.h"

namespace zz {

const char* const TTerminator::kQuestion =
    "Aplikacja przekroczyła limit czasu 10 sec przeznaczonego\r\nna zakończenie, czy chcesz "
    "zmusić aplikację do zatrzymania\r\nwszystkich akcji i wyjścia bezwarunkowego?\r\nUWAGA: Może "
    "to spowodować nieoczkiwane efekty w sklepie eVantor";
const char* const TTerminator::kCaption = "Wymuszenie zakończenia eZavuzaDachange";

// thread_ is declared after stop_ and finished_, so both are constructed before the thread reads
// them.
TTerminator::TTerminator() : thread_([this] { Execute(); }) {}

TTerminator::~TTerminator() {
    Terminate();
    WaitFor();
}

void TTerminator::Terminate() {
    stop_.store(true);
}

void TTerminator::WaitFor() {
    if (thread_.joinable())
        thread_.join();
}

void TTerminator::Execute() {
    // The guard's destructor sets finished_ on every way out of Execute, including the early
    // return after a stop.
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag.store(true); }
    } done{finished_};
    constexpr std::chrono::milliseconds step{100};
    // 100 steps of 100 ms make up kLimit, so a stop is noticed within 100 ms.
    for (std::chrono::milliseconds elapsed{0}; !stop_.load() && elapsed < kLimit; elapsed += step)
        std::this_thread::sleep_for(step);
    if (stop_.load())
        return;
    // Show blocks this thread until the GUI thread answers, so the GUI thread must keep serving
    // events, which Finished lets it do.
    if (MessageBoxes().Show(BoxKind::WarningQuestion, kQuestion, kCaption))
        _exit(0);  // forced termination: no finalisation, no clean-up
}

}  // namespace zz
