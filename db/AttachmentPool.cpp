#include "db/AttachmentPool.h"

#include <firebird/Interface.h>

#include <map>
#include <mutex>
#include <vector>

#include "db/FbStatus.h"

namespace zz {

void EndAttachment(PooledAttachment& kept) noexcept {
    for (auto& [text, statement] : kept.statements) {
        FbStatus status;
        statement->free(status.get());  // releases the interface on success
        if (status.Failed()) {
            statement->release();
        }
    }
    kept.statements.clear();
    if (kept.attachment != nullptr) {
        FbStatus status;
        kept.attachment->detach(status.get());  // releases the interface on success
        if (status.Failed()) {
            kept.attachment->release();
        }
        kept.attachment = nullptr;
    }
}

}  // namespace zz

namespace zz::attachment_pool {

namespace {

std::mutex g_lock;
// Never destroyed with the attachments in it: at process exit the client
// library may already be gone, and the server notices the closed sockets.
std::multimap<std::string, PooledAttachment> g_idle;

void Detach(PooledAttachment kept) noexcept {
    EndAttachment(kept);
}

}  // namespace

PooledAttachment Take(const std::string& key) {
    std::lock_guard guard(g_lock);
    const auto it = g_idle.find(key);
    if (it == g_idle.end()) {
        return {};
    }
    PooledAttachment kept = std::move(it->second);
    g_idle.erase(it);
    return kept;
}

void Put(const std::string& key, PooledAttachment attachment) {
    {
        std::lock_guard guard(g_lock);
        if (static_cast<int>(g_idle.count(key)) < kIdlePerKey) {
            g_idle.emplace(key, std::move(attachment));
            return;
        }
    }
    Detach(std::move(attachment));
}

void Discard(const std::string& prefix) {
    std::vector<PooledAttachment> gone;
    {
        std::lock_guard guard(g_lock);
        for (auto it = g_idle.begin(); it != g_idle.end();) {
            if (it->first.compare(0, prefix.size(), prefix) == 0) {
                gone.push_back(std::move(it->second));
                it = g_idle.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (PooledAttachment& kept : gone) {
        Detach(std::move(kept));
    }
}

int IdleCount() {
    std::lock_guard guard(g_lock);
    return static_cast<int>(g_idle.size());
}

}  // namespace zz::attachment_pool
