#pragma once
// The dashboard's way to the database: an adapter of its own per request
// (the kept attachments make that cheap), silent, and after a failed
// connection no new try for a while, so that browsers polling a server
// whose database is away do not fill the log with one error row each.
#include <chrono>
#include <memory>
#include <mutex>

#include "db/DbAdapter.h"

namespace zz {

class DashboardDatabase {
public:
    static constexpr std::chrono::seconds kRetryAfter{10};

    // A connected adapter on the configured database, or nullptr.
    std::unique_ptr<TDbAdapter> Open();

private:
    std::mutex lock_;
    std::chrono::steady_clock::time_point failedAt_{};
    bool failed_ = false;
};

}  // namespace zz
