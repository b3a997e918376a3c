#include "db/AttachmentPool.h"

#include <firebird/Interface.h>

#include <map>
#include <mutex>
#include <vector>

#include "db/FbStatus.h"

namespace zz::attachment_pool {

namespace {

std::mutex g_lock;
// Never destroyed with the attachments in it: at process exit the client
// library may already be gone, and the server notices the closed sockets.
std::multimap<std::string, PooledAttachment> g_idle;

void Detach(PooledAttachment kept) noexcept {
    FbStatus status;
    kept.attachment->detach(status.get());  // releases the interface on success
    if (status.Failed()) {
        kept.attachment->release();
    }
}

}  // namespace

PooledAttachment Take(const std::string& key) {
    std::lock_guard guard(g_lock);
    const auto it = g_idle.find(key);
    if (it == g_idle.end()) {
        return {};
    }
    const PooledAttachment kept = it->second;
    g_idle.erase(it);
    return kept;
}

void Put(const std::string& key, PooledAttachment attachment) {
    {
        std::lock_guard guard(g_lock);
        if (static_cast<int>(g_idle.count(key)) < kIdlePerKey) {
            g_idle.emplace(key, attachment);
            return;
        }
    }
    Detach(attachment);
}

void Discard(const std::string& prefix) {
    std::vector<PooledAttachment> gone;
    {
        std::lock_guard guard(g_lock);
        for (auto it = g_idle.begin(); it != g_idle.end();) {
            if (it->first.compare(0, prefix.size(), prefix) == 0) {
                gone.push_back(it->second);
                it = g_idle.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const PooledAttachment& kept : gone) {
        Detach(kept);
    }
}

int IdleCount() {
    std::lock_guard guard(g_lock);
    return static_cast<int>(g_idle.size());
}

}  // namespace zz::attachment_pool
