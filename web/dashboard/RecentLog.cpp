/*
 * Keeps the last kCapacity event log messages in memory. It registers with the event log singleton
 * as a tap while it exists. MessageAdded appends copies under its own mutex. Newest and OfJob scan
 * from the newest end under that same mutex.
 */
#include "web/dashboard/RecentLog.h"

#include <algorithm>

namespace zz {

RecentLog::RecentLog() {
    EventLog::Instance().AddTap(this);
}

RecentLog::~RecentLog() {
    EventLog::Instance().RemoveTap(this);
}

void RecentLog::MessageAdded(const LogMessage& message) {
    // Called under the log's lock: only stored here.
    std::lock_guard guard(lock_);
    messages_.push_back(message);
    // Past capacity the oldest message goes, so memory stays bounded.
    if (messages_.size() > kCapacity) {
        messages_.pop_front();
    }
}

std::vector<LogMessage> RecentLog::Newest(std::size_t count) const {
    return OfJob(count, 0, {});
}

std::vector<LogMessage> RecentLog::OfJob(std::size_t count, int jobId,
                                         const std::vector<std::string>& needles) const {
    // With no job and no needles every message matches. Job number 0 never matches by context.
    const bool all = jobId == 0 && needles.empty();
    std::vector<LogMessage> found;
    std::lock_guard guard(lock_);
    // Stops as soon as count messages are found, so small requests scan little.
    for (auto it = messages_.rbegin(); it != messages_.rend() && found.size() < count; ++it) {
        const bool wanted =
            all || (jobId != 0 && it->context.job == jobId) ||
            std::any_of(needles.begin(), needles.end(), [&](const std::string& needle) {
                return it->text.find(needle) != std::string::npos;
            });
        if (wanted) {
            found.push_back(*it);
        }
    }
    return found;
}

}  // namespace zz
