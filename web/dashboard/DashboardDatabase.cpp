/*
 * Hands out a freshly connected, silent adapter per call; after a failed connection it returns
 * nullptr without trying again until kRetryAfter has passed since that try began, and a success
 * clears the failure.
 */
#include "web/dashboard/DashboardDatabase.h"

#include "config/CfgValues.h"

namespace zz {

std::unique_ptr<TDbAdapter> DashboardDatabase::Open() {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard guard(lock_);
        if (failed_ && now - failedAt_ < kRetryAfter) {
            return nullptr;
        }
    }
    auto adapter = std::make_unique<TDbAdapter>(ConfiguredDatabase());
    adapter->Silent = true;
    const bool connected = adapter->Connect();
    std::lock_guard guard(lock_);
    failed_ = !connected;
    failedAt_ = now;
    return connected ? std::move(adapter) : nullptr;
}

}  // namespace zz
