/*
 * Queues reported outcomes and database events under a lock. A thread of its own drains them into
 * an AlertBook that only it touches, sends the resulting mails and passes the open incidents to
 * ServerFacts. The destructor sets stop_, and the thread makes one last pass before returning.
 */
#include "engine/alerts/Alerts.h"

#include <ctime>
#include <vector>

#include "base/EventLog.h"
#include "config/Config.h"
#include "engine/alerts/AlertBook.h"
#include "engine/alerts/AlertSender.h"
#include "engine/facts/ServerFacts.h"

namespace zz {
namespace {

// Events beyond this many while the thread is busy sending are dropped: the
// incidents they belong to are open already and the jobs keep their rows.
constexpr std::size_t kMaxEvents = 10000;
// How often the thread looks for collected failures that are due.
constexpr std::chrono::seconds kDueCheck{5};

}  // namespace

Alerts::Alerts() : thread_([this] { Run(); }) {}

Alerts::~Alerts() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Alerts::Report(const JobOutcome& outcome) {
    // An outcome with no incident key is ignored.
    const std::optional<IncidentKey> key = IncidentOf(outcome);
    if (!key) {
        return;
    }
    Push(Event{*key, !outcome.ok,
               AlertFailure{outcome.jobId, outcome.kon, outcome.dokument, outcome.destination,
                            outcome.error, LogTimeStamp()}});
}

// Both database events use one key with an empty name, so DatabaseAnswered closes what
// DatabaseFailed opened.
void Alerts::DatabaseFailed(const std::string& error) {
    Push(Event{IncidentKey{IncidentKind::Database, ""}, true,
               AlertFailure{0, 0, "", "", error, LogTimeStamp()}});
}

void Alerts::DatabaseAnswered() {
    Push(Event{IncidentKey{IncidentKind::Database, ""}, false,
               AlertFailure{0, 0, "", "", "", LogTimeStamp()}});
}

void Alerts::Push(Event event) {
    {
        std::lock_guard guard(lock_);
        // At kMaxEvents the event is dropped rather than queued, so Push never waits beyond the
        // lock.
        if (events_.size() >= kMaxEvents) {
            return;
        }
        events_.push_back(std::move(event));
    }
    wake_.notify_one();
}

void Alerts::Run() {
    AlertBook book;
    for (;;) {
        std::deque<Event> events;
        bool last;
        {
            std::unique_lock guard(lock_);
            // Wakes on a new event, on a stop, or after kDueCheck, so collected failures become
            // due even when no events arrive.
            wake_.wait_for(guard, kDueCheck, [this] { return !events_.empty() || stop_; });
            // Takes the whole batch, so mails are sent with the lock released and Push never waits
            // on the mail server.
            events.swap(events_);
            last = stop_;
        }
        // Config is read on each pass, so changes to alertto and alertdelay apply from the next
        // pass.
        const ConfigValues config = AppConfig().Values();
        const auto now = AlertBook::Clock::now();
        std::vector<AlertMail> mails;
        for (Event& event : events) {
            auto more = event.failed ? book.Failure(event.key, std::move(event.what), now)
                                     : book.Success(event.key, event.what, now);
            mails.insert(mails.end(), more.begin(), more.end());
        }
        auto due = book.Due(now, std::chrono::minutes(config.alertdelay));
        mails.insert(mails.end(), due.begin(), due.end());
        if (!events.empty()) {
            ServerFacts::Instance().OpenIncidents(book.Open());
        }
        // With alertto empty the book still advances, and the mails are discarded.
        if (!config.alertto.empty()) {
            for (const AlertMail& mail : mails) {
                try {
                    SendAlertMail(mail, config);
                    AddLog("Wysłano powiadomienie: " + mail.subject, 'L');
                } catch (const std::exception& e) {
                    LogError("Powiadomienia", "Błąd wysyłania powiadomienia [" + mail.subject +
                                                  "] do " + config.alertto + ": " + e.what());
                }
            }
        }
        // last was read together with the batch, so events pushed before the stop are handled
        // before the thread ends.
        if (last) {
            return;
        }
    }
}

}  // namespace zz
