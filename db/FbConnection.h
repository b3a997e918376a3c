#pragma once
// One Firebird attachment with its one transaction, over the client's OO API.
// The transaction (read_committed, rec_version, nowait) starts by itself with
// the first statement; a full commit or rollback ends it, the retaining forms
// keep it open until Detach.
// Every client error is raised as zz::Error carrying the client's own text.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "db/DbSettings.h"

namespace Firebird {
class IAttachment;
class IMaster;
class IStatement;
class IStatus;
class ITransaction;
class IUtil;
}  // namespace Firebird

namespace zz {

class DeadlineScope;

// Something that holds client objects of an attachment (a prepared statement)
// and must give them back before the attachment goes away.
class FbResourceHolder {
public:
    virtual void ReleaseClientObjects() noexcept = 0;

protected:
    ~FbResourceHolder() = default;
};

class FbConnection {
public:
    // databaseName is "host:path"; user and password are sent as they are
    // (the only two items of the attachment: no character set, so NONE).
    FbConnection(std::string databaseName, std::string user, std::string password);
    // "ip:location" of the settings, user and password trimmed.
    explicit FbConnection(const DbSettings& settings);
    ~FbConnection();  // detaches quietly when still attached
    FbConnection(const FbConnection&) = delete;
    FbConnection& operator=(const FbConnection&) = delete;

    const std::string& DatabaseName() const { return databaseName_; }

    // Kept connections hand their attachment to the attachment pool at Detach
    // (after ending the transaction) and take a live one from it at Attach.
    void SetKept(bool kept) { kept_ = kept; }
    // Takes a kept attachment that can start a transaction (left active for
    // the unit of work); false when there is none (then Attach makes a new one).
    bool AttachKept();
    // Detach will hand the attachment to the pool instead of ending it.
    bool WillKeep() const { return kept_ && attachment_ != nullptr; }

    void Attach();  // nothing happens when already attached
    bool IsAttached() const { return attachment_ != nullptr; }
    // Rolls back an active transaction and detaches. The connection is closed
    // afterwards in every case; a failure is raised after the clean-up.
    void Detach();

    // Drops the attached database (tests and tools). Closed afterwards on success.
    void DropDatabase();

    // SQL dialect of the attached database (1 for the host database).
    unsigned Dialect() const { return dialect_; }

    bool InTransaction() const { return transaction_ != nullptr; }
    // The active transaction, started on demand. Throws when not attached.
    Firebird::ITransaction* Transaction();
    Firebird::IAttachment* Attachment();  // throws when not attached

    // Retaining forms keep the transaction open with the same context; both
    // do nothing when no transaction is active.
    void CommitRetaining();
    void RollbackRetaining();
    // Full forms end the transaction; the next statement starts a new one.
    void Commit();
    void Rollback();

    // Runs a statement without parameters or result in the transaction.
    // ExecuteCp1250 takes the bytes as they are (scripts kept in the code page).
    void ExecuteImmediate(const std::string& sqlUtf8);
    void ExecuteCp1250(std::string_view sqlBytes);

    // A prepared statement for text (in the attachment's code page) that the
    // caller releases. A kept connection keeps a reference of its own and
    // hands out the same statement again, also in later units of work; then
    // cached is true and the caller must release, never free, it.
    Firebird::IStatement* Prepare(const std::string& text, bool& cached);

    // Changes with every attach and detach; lets holders notice a new attachment.
    std::uint64_t Generation() const { return generation_; }

    void Register(FbResourceHolder* holder);
    void Unregister(FbResourceHolder* holder);

    static Firebird::IMaster* Master();
    static Firebird::IUtil* Util();
    // The client's text of an error status, as UTF-8.
    static std::string StatusText(Firebird::IStatus* status);

    // Puts the calls of the caller's scope on the attachment under a deadline
    // (db/OperationDeadline.h).
    DeadlineScope Watch() const;

private:
    std::string PoolKey() const;
    bool Keep();
    void ReleaseHolders() noexcept;
    void DropHandles() noexcept;
    unsigned ReadDialect();

    std::string databaseName_;
    std::string host_;
    std::string user_;
    std::string password_;
    Firebird::IAttachment* attachment_ = nullptr;
    Firebird::ITransaction* transaction_ = nullptr;
    unsigned dialect_ = 3;
    std::uint64_t generation_ = 0;
    std::vector<FbResourceHolder*> holders_;
    bool kept_ = false;
    std::map<std::string, Firebird::IStatement*> statements_;  // of a kept connection
};

}  // namespace zz
