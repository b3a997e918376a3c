#pragma once
// Alert mail per incident: the worker and its lanes report how job steps and
// cycles ended; a thread of its own keeps the incidents (AlertBook) and
// sends their mails through the global account, so that a slow or failing
// mail server never holds up a job. A mail that cannot be sent is an error
// row, never an alert of its own. Mails go to `alertto` of config.ini (none
// while it is empty); the open incidents reach ServerFacts either way.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include "engine/alerts/Incident.h"

namespace zz {

class Alerts {
public:
    Alerts();
    // Takes in what was reported, sends the mails due now and ends the thread.
    ~Alerts();
    Alerts(const Alerts&) = delete;
    Alerts& operator=(const Alerts&) = delete;

    // Never blocks on the mail server; never throws.
    void Report(const JobOutcome& outcome);
    void DatabaseFailed(const std::string& error);
    void DatabaseAnswered();

private:
    struct Event {
        IncidentKey key;
        bool failed = false;
        AlertFailure what;
    };

    void Push(Event event);
    void Run();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Event> events_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace zz
