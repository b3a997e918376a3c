/*
 * One mutex-guarded cache for the whole process holds the last job figures or the last error. A
 * caller refreshes it when it is empty or older than maxAge, and the rest reuse it. A failed
 * refresh stores the error and empty jobs.
 */
#include "engine/ServerOverview.h"

#include <mutex>

#include "base/Error.h"
#include "config/CfgValues.h"
#include "db/DbAdapter.h"
#include "db/Query.h"

namespace zz {
namespace {

struct Cached {
    std::mutex lock;
    // This is empty until the first refresh, so the first caller always queries.
    std::optional<std::chrono::steady_clock::time_point> taken;
    bool answered = false;
    std::string error;
    JobOverview jobs;
};

Cached& Cache() {
    static Cached cache;
    return cache;
}

}  // namespace

ServerOverview ReadServerOverview(std::chrono::milliseconds maxAge) {
    ServerOverview overview;
    Cached& cache = Cache();
    {
        std::lock_guard guard(cache.lock);
        const auto now = std::chrono::steady_clock::now();
        if (!cache.taken || now - *cache.taken >= maxAge) {
            try {
                TDbAdapter adapter{ConfiguredDatabase()};
                adapter.Silent = true;
                if (!adapter.Connect()) {
                    throw Error("Brak połączenia z bazą danych");
                }
                cache.jobs = SelectJobOverview(adapter.Query);
                // The statement only reads, so the unit of work is rolled back.
                adapter.Rollback();
                cache.answered = true;
                cache.error.clear();
            } catch (const std::exception& e) {
                cache.answered = false;
                cache.error = e.what();
                cache.jobs = {};
            }
            // The time is stamped after a failure as well, so a database that does not answer is
            // not asked again before maxAge.
            cache.taken = std::chrono::steady_clock::now();
        }
        overview.databaseAnswered = cache.answered;
        overview.databaseError = cache.error;
        overview.jobs = cache.jobs;
    }
    // The server's facts are taken outside the lock, fresh on every call.
    overview.facts = ServerFacts::Instance().Take();
    return overview;
}

}  // namespace zz
