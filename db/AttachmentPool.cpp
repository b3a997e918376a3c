#include "db/AttachmentPool.h"

#include <firebird/Interface.h>

#include <map>
#include <mutex>
#include <vector>

#include "db/FbStatus.h"
#include "db/OperationDeadline.h"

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

// A key is "host:path" NUL user NUL password.
void Detach(const std::string& key, PooledAttachment kept) noexcept {
    const std::string host = HostOfDatabaseName(key.substr(0, key.find('\0')));
    if (kept.attachment != nullptr && DeadlineScope::HostLooksDead(host)) {
        DeadlineScope::Abort(kept.attachment);  // nothing to wait for: its socket closes now
    }
    const DeadlineScope deadline(kept.attachment, host);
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
    Detach(key, std::move(attachment));
}

void Discard(const std::string& prefix) {
    std::vector<std::pair<std::string, PooledAttachment>> gone;
    {
        std::lock_guard guard(g_lock);
        for (auto it = g_idle.begin(); it != g_idle.end();) {
            if (it->first.compare(0, prefix.size(), prefix) == 0) {
                gone.emplace_back(it->first, std::move(it->second));
                it = g_idle.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& [key, kept] : gone) {
        Detach(key, std::move(kept));
    }
}

int IdleCount() {
    std::lock_guard guard(g_lock);
    return static_cast<int>(g_idle.size());
}

}  // namespace zz::attachment_pool
