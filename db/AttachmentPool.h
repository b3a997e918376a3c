#pragma once
// Attachments kept between units of work. An adapter that ends its unit of
// work hands its attachment (transaction ended) back here instead of
// detaching, and the next unit on the same database, user and password takes
// it instead of attaching anew: attaching costs about ten milliseconds and
// work on the database server; a kept attachment is checked by starting the
// unit's transaction, which the unit needs anyway. Thread-safe.
#include <map>
#include <string>

namespace Firebird {
class IAttachment;
class IStatement;
}  // namespace Firebird

namespace zz {

struct PooledAttachment {
    Firebird::IAttachment* attachment = nullptr;
    unsigned dialect = 3;
    // Statements prepared on it, by their text: they wait with it, so the
    // next unit of work does not prepare them again.
    std::map<std::string, Firebird::IStatement*> statements;
};

// Frees the statements and detaches; nothing is thrown.
void EndAttachment(PooledAttachment& kept) noexcept;

namespace attachment_pool {

// The kept attachments per key; more are detached at once.
inline constexpr int kIdlePerKey = 4;

// An idle attachment of the key, not yet checked for life; nullptr when none.
PooledAttachment Take(const std::string& key);
// Keeps an attachment without an active transaction (or detaches it when the
// key has enough).
void Put(const std::string& key, PooledAttachment attachment);
// Detaches every kept attachment whose key begins with prefix (all for "").
void Discard(const std::string& prefix);
// Kept attachments, for tests and the leak checks.
int IdleCount();

}  // namespace attachment_pool
}  // namespace zz
