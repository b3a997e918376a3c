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
    if (messages_.size() > kCapacity) {
        messages_.pop_front();
    }
}

std::vector<LogMessage> RecentLog::Newest(std::size_t count,
                                          const std::vector<std::string>& needles) const {
    std::vector<LogMessage> found;
    std::lock_guard guard(lock_);
    for (auto it = messages_.rbegin(); it != messages_.rend() && found.size() < count; ++it) {
        const bool wanted =
            needles.empty() || std::any_of(needles.begin(), needles.end(), [&](const auto& needle) {
                return it->text.find(needle) != std::string::npos;
            });
        if (wanted) {
            found.push_back(*it);
        }
    }
    return found;
}

}  // namespace zz
