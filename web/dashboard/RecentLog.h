#pragma once
// The event log's recent messages for the dashboard: the server keeps no
// log store of its own (its rows go to the journal), so this listens to the
// log and keeps the last kCapacity messages whole.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/EventLog.h"

namespace zz {

class RecentLog : public ILogTap {
public:
    static constexpr std::size_t kCapacity = 2000;

    RecentLog();  // listens from now on
    ~RecentLog();
    RecentLog(const RecentLog&) = delete;
    RecentLog& operator=(const RecentLog&) = delete;

    void MessageAdded(const LogMessage& message) override;

    // At most count messages, newest first.
    std::vector<LogMessage> Newest(std::size_t count) const;
    // Those of job jobId: logged while the job was in hand, or naming it by
    // one of needles.
    std::vector<LogMessage> OfJob(std::size_t count, int jobId,
                                  const std::vector<std::string>& needles) const;

private:
    mutable std::mutex lock_;
    std::deque<LogMessage> messages_;
};

}  // namespace zz
