#pragma once
// The open incidents and the mails they call for: one when an incident
// opens, naming its failure; the failures that follow collected into at most
// one mail per delay; one when it ends, naming what was not yet told. Plain
// bookkeeping on the caller's clock; not thread-safe.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "engine/alerts/Incident.h"

namespace zz {

struct AlertMail {
    std::string subject;
    std::string body;
};

class AlertBook {
public:
    using Clock = std::chrono::system_clock;
    static constexpr std::size_t kMaxListed = 20;

    // The opening mail when the incident was not open.
    std::vector<AlertMail> Failure(const IncidentKey& key, AlertFailure failure,
                                   Clock::time_point now);
    // The closing mail when the incident was open; what is the first job
    // that went through (jobId 0: none in particular).
    std::vector<AlertMail> Success(const IncidentKey& key, const AlertFailure& what,
                                   Clock::time_point now);
    // The collected failures of incidents whose last mail is delay old.
    std::vector<AlertMail> Due(Clock::time_point now, std::chrono::minutes delay);

    // The names of the open incidents.
    std::vector<std::string> Open() const;

private:
    struct Incident {
        Clock::time_point lastMail;
        std::string since;  // the time stamp of its first failure
        int failures = 0;
        // The first failures since the last mail, at most kMaxListed; the
        // rest are only counted (a database away for hours fails every cycle).
        std::vector<AlertFailure> untold;
        int unlisted = 0;
    };
    std::map<IncidentKey, Incident> open_;
};

}  // namespace zz
