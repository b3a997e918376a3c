/*
 * Keeps the open incidents in a map by key. The first failure opens an incident and yields its
 * opening mail; later failures are only collected, Due flushes them at most once per delay, and
 * Success closes the incident with a mail.
 */
#include "engine/alerts/AlertBook.h"

#include "engine/alerts/AlertTexts.h"

namespace zz {

std::vector<AlertMail> AlertBook::Failure(const IncidentKey& key, AlertFailure failure,
                                          Clock::time_point now) {
    // Already open, so no mail now. failures counts every failure, while only the first kMaxListed
    // since the last mail are kept and the rest are counted; e.g. 25 more failures leave 20
    // listed, 5 unlisted and failures at 26.
    const auto found = open_.find(key);
    if (found != open_.end()) {
        Incident& incident = found->second;
        ++incident.failures;
        if (incident.untold.size() < kMaxListed) {
            incident.untold.push_back(std::move(failure));
        } else {
            ++incident.unlisted;
        }
        return {};
    }
    // The opening failure goes into the opening mail, so untold starts empty, and lastMail starts
    // the delay that Due measures.
    Incident& incident = open_[key];
    incident.lastMail = now;
    incident.since = failure.when;
    incident.failures = 1;
    return {OpeningMail(key, failure)};
}

std::vector<AlertMail> AlertBook::Success(const IncidentKey& key, const AlertFailure& what,
                                          Clock::time_point /*now*/) {
    const auto found = open_.find(key);
    if (found == open_.end()) {
        return {};
    }
    const Incident& incident = found->second;
    std::vector<AlertMail> mails = {ClosingMail(key, incident.since, incident.failures, what,
                                                incident.untold, incident.unlisted)};
    open_.erase(found);
    return mails;
}

std::vector<AlertMail> AlertBook::Due(Clock::time_point now, std::chrono::minutes delay) {
    std::vector<AlertMail> mails;
    for (auto& [key, incident] : open_) {
        // An incident with nothing untold sends nothing, however old its last mail.
        if (!incident.untold.empty() && now - incident.lastMail >= delay) {
            mails.push_back(
                FurtherFailuresMail(key, incident.since, incident.untold, incident.unlisted));
            incident.untold.clear();
            incident.unlisted = 0;
            incident.lastMail = now;
        }
    }
    return mails;
}

std::vector<std::string> AlertBook::Open() const {
    std::vector<std::string> names;
    for (const auto& [key, incident] : open_) {
        names.push_back(IncidentName(key));
    }
    return names;
}

}  // namespace zz
