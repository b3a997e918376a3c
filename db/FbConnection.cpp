/*
 * Holds one Firebird attachment with at most one transaction at a time and its prepared statements
 * cached by text, and implements FbStatus, which turns client errors into zz::Error or, when the
 * link is lost, DbLinkError. An attachment comes from Attach or, with keeping on, from the pool
 * through AttachKept; Transaction starts a transaction on first use, and Commit or Rollback end
 * it. Detach either hands the attachment back through Keep or rolls back and detaches. generation_
 * rises each time the attachment is set or let go.
 */
#include "db/FbConnection.h"

#include <ibase.h>

#include <algorithm>

#include "base/Encoding.h"
#include "base/Error.h"
#include "db/AttachmentPool.h"
#include "db/DbLinkError.h"
#include "db/FbStatus.h"
#include "db/OperationDeadline.h"

namespace zz {

using namespace Firebird;

namespace {

// A server that takes the connection and never answers holds an attach this long.
constexpr int kConnectTimeoutSeconds = 15;

// Read committed with record versions, not waiting on locks; the same block starts fresh
// transactions in Transaction and the checking one in AttachKept, so a kept attachment behaves
// like a new one.
const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_nowait};

}  // namespace

// Each FbStatus owns a status object from the master interface and disposes of it in its
// destructor.
FbStatus::FbStatus() : status_(FbConnection::Master()->getStatus()), wrapper_(status_) {}

FbStatus::~FbStatus() {
    status_->dispose();
}

bool FbStatus::Failed() const {
    return (const_cast<CheckStatusWrapper&>(wrapper_).getState() & IStatus::STATE_ERRORS) != 0;
}

std::string FbStatus::Text() {
    return FbConnection::StatusText(&wrapper_);
}

bool FbStatus::LinkLost() const {
    // isc_arg_gds codes along the vector: the link, not the statement, failed.
    static constexpr ISC_STATUS kLinkCodes[] = {isc_network_error,
                                                isc_net_read_err,
                                                isc_net_write_err,
                                                isc_lost_db_connection,
                                                isc_conn_lost,
                                                isc_att_shutdown,
                                                isc_shutdown,
                                                isc_net_connect_err,
                                                isc_net_connect_listen_err,
                                                isc_net_event_connect_err,
                                                isc_net_event_listen_err};
    const ISC_STATUS* vector = const_cast<CheckStatusWrapper&>(wrapper_).getErrors();
    // The vector is read as kind/value pairs up to isc_arg_end; the first gds code found in the
    // list decides.
    for (const ISC_STATUS* item = vector; item && *item != isc_arg_end; item += 2) {
        if (item[0] == isc_arg_gds && std::find(std::begin(kLinkCodes), std::end(kLinkCodes),
                                                item[1]) != std::end(kLinkCodes)) {
            return true;
        }
    }
    return false;
}

void FbStatus::Check() {
    if (!Failed()) {
        return;
    }
    // The text and the link flag are read before init clears the errors.
    std::string text = Text();
    const bool linkLost = LinkLost();
    wrapper_.init();
    if (linkLost) {
        throw DbLinkError(text);
    }
    throw Error(text);
}

IMaster* FbConnection::Master() {
    static IMaster* master = fb_get_master_interface();
    return master;
}

IUtil* FbConnection::Util() {
    static IUtil* util = Master()->getUtilInterface();
    return util;
}

std::string FbConnection::StatusText(IStatus* status) {
    char buffer[2048];
    // The length is held within the buffer less one byte before the string is built.
    unsigned length = Util()->formatStatus(buffer, sizeof buffer, status);
    std::string text(buffer, std::min<std::size_t>(length, sizeof buffer - 1));
    // The client ends its lines with "\n"; the last one carries nothing.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return FromCp1250(text);
}

FbConnection::FbConnection(std::string databaseName, std::string user, std::string password)
    : databaseName_(std::move(databaseName)),
      host_(HostOfDatabaseName(databaseName_)),
      user_(std::move(user)),
      password_(std::move(password)) {}

FbConnection::FbConnection(const DbSettings& settings)
    : FbConnection(settings.databaseip + ":" + settings.databaseloc, Trim(settings.login),
                   Trim(settings.password)) {}

FbConnection::~FbConnection() {
    try {
        Detach();
    } catch (...) {
        // Handles are gone either way; the owner reported what it wanted to.
    }
}

std::string FbConnection::PoolKey() const {
    // NUL separates the parts, so user and password cannot run into the name, and databaseName_
    // plus NUL is a prefix shared by every user of one database, which DropDatabase discards by.
    return databaseName_ + '\0' + user_ + '\0' + password_;
}

// True when already attached; otherwise takes kept attachments one by one until one starts a
// transaction, and false when keeping is off or the key has none left.
bool FbConnection::AttachKept() {
    if (attachment_) {
        return true;
    }
    if (!kept_) {
        return false;
    }
    for (;;) {
        PooledAttachment kept = attachment_pool::Take(PoolKey());
        if (kept.attachment == nullptr) {
            return false;
        }
        // The unit of work's transaction starts here: it is the first thing
        // the unit needs and shows at once whether the attachment still
        // lives (a server restart or a cut network since it was kept).
        FbStatus status;
        const DeadlineScope deadline(kept.attachment, host_);
        ITransaction* transaction =
            kept.attachment->startTransaction(status.get(), sizeof kTpb, kTpb);
        if (status.Failed()) {
            const bool linkLost = status.LinkLost();
            // A dead attachment is ended, never returned; the loop then takes the next, and it
            // stops because each Take removes an entry and Discard empties the key.
            EndAttachment(kept);
            if (linkLost) {
                // The others kept for this server went the same way.
                attachment_pool::Discard(PoolKey());
            }
            continue;
        }
        // Transaction, dialect and cached statements come from the kept attachment, so known texts
        // are not prepared again.
        transaction_ = transaction;
        attachment_ = kept.attachment;
        dialect_ = kept.dialect;
        statements_ = std::move(kept.statements);
        ++generation_;
        return true;
    }
}

// After the unit of work: the transaction ends, the attachment waits for the
// next unit. False when it cannot be kept (the rollback failed).
bool FbConnection::Keep() {
    const DeadlineScope deadline = Watch();
    // Holders release their client objects before the transaction ends and the attachment changes
    // hands.
    ReleaseHolders();
    if (transaction_) {
        FbStatus status;
        transaction_->rollback(status.get());  // releases the interface on success
        if (status.Failed()) {
            // transaction_ stays set, so Detach goes on to roll back and detach for good.
            return false;
        }
        transaction_ = nullptr;
    }
    // Put keeps at most kIdlePerKey per key and detaches the rest; the moved-from map is then
    // emptied before reuse.
    attachment_pool::Put(PoolKey(), {attachment_, dialect_, std::move(statements_)});
    statements_.clear();
    attachment_ = nullptr;
    ++generation_;
    return true;
}

void FbConnection::Attach() {
    if (attachment_) {
        return;
    }
    FbStatus status;
    IXpbBuilder* dpb = Util()->getXpbBuilder(status.get(), IXpbBuilder::DPB, nullptr, 0);
    status.Check();
    // Disposes of the parameter buffer on every exit, including each Check that throws.
    struct DisposeDpb {
        IXpbBuilder* dpb;
        ~DisposeDpb() { dpb->dispose(); }
    } disposeDpb{dpb};
    const std::string user = ToCp1250(user_);
    const std::string password = ToCp1250(password_);
    dpb->insertBytes(status.get(), isc_dpb_user_name, user.data(), user.size());
    dpb->insertBytes(status.get(), isc_dpb_password, password.data(), password.size());
    // Bounds the connect itself; the calls on the attachment have their deadline.
    dpb->insertInt(status.get(), isc_dpb_connect_timeout, kConnectTimeoutSeconds);
    status.Check();

    const std::string name = ToCp1250(databaseName_);
    IProvider* provider = Master()->getDispatcher();
    IAttachment* attachment =
        provider->attachDatabase(status.get(), name.c_str(), dpb->getBufferLength(status.get()),
                                 dpb->getBuffer(status.get()));
    // The dispatcher is released before the Check that may throw, so it is let go on failure too.
    provider->release();
    status.Check();
    // Stored before ReadDialect, which reads through attachment_; if reading fails, DropHandles
    // lets the attachment go and the error passes on.
    attachment_ = attachment;
    ++generation_;
    try {
        dialect_ = ReadDialect();
    } catch (...) {
        DropHandles();
        throw;
    }
}

unsigned FbConnection::ReadDialect() {
    const DeadlineScope deadline = Watch();
    FbStatus status;
    const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
    unsigned char buffer[64] = {};
    attachment_->getInfo(status.get(), sizeof items, items, sizeof buffer, buffer);
    status.Check();
    // item, 2-byte little-endian length, value of that length
    if (buffer[0] == isc_info_db_sql_dialect) {
        // Example: an answer of item, 1, 0, 3 gives length 1 and dialect 3; a missing item or a
        // value other than 1 or 3 gives 3.
        const unsigned length = buffer[1] | (buffer[2] << 8);
        unsigned value = 0;
        for (unsigned i = 0; i < length && i < 4; ++i) {
            value |= unsigned(buffer[3 + i]) << (8 * i);
        }
        if (value == 1 || value == 3) {
            return value;
        }
    }
    return 3;
}

DeadlineScope FbConnection::Watch() const {
    return DeadlineScope(attachment_, host_);
}

// Throws when nothing is attached, which the adapter's Commit and Rollback use to report a closed
// connection.
IAttachment* FbConnection::Attachment() {
    if (!attachment_) {
        throw Error("Brak połączenia z bazą danych");
    }
    return attachment_;
}

ITransaction* FbConnection::Transaction() {
    IAttachment* attachment = Attachment();
    // Started on first use and again after each Commit or Rollback cleared it.
    if (!transaction_) {
        FbStatus status;
        const DeadlineScope deadline = Watch();
        ITransaction* transaction = attachment->startTransaction(status.get(), sizeof kTpb, kTpb);
        status.Check();
        transaction_ = transaction;
    }
    return transaction_;
}

void FbConnection::CommitRetaining() {
    if (!transaction_) {
        return;
    }
    const DeadlineScope deadline = Watch();
    FbStatus status;
    transaction_->commitRetaining(status.get());
    status.Check();
}

void FbConnection::RollbackRetaining() {
    if (!transaction_) {
        return;
    }
    const DeadlineScope deadline = Watch();
    FbStatus status;
    transaction_->rollbackRetaining(status.get());
    status.Check();
}

void FbConnection::Commit() {
    if (!transaction_) {
        return;
    }
    const DeadlineScope deadline = Watch();
    FbStatus status;
    transaction_->commit(status.get());  // releases the interface on success
    // transaction_ is cleared only after a successful commit; on failure it stays, so a later
    // Rollback, Keep or Detach ends it.
    status.Check();
    transaction_ = nullptr;
}

void FbConnection::Rollback() {
    if (!transaction_) {
        return;
    }
    const DeadlineScope deadline = Watch();
    FbStatus status;
    transaction_->rollback(status.get());
    status.Check();
    transaction_ = nullptr;
}

IStatement* FbConnection::Prepare(const std::string& text, bool& cached) {
    IAttachment* attachment = Attachment();
    // The transaction is started even for a cached statement, so every Prepare leaves one open.
    ITransaction* transaction = Transaction();
    cached = false;
    if (kept_) {
        const auto it = statements_.find(text);
        if (it != statements_.end()) {
            // The cache keeps its own reference; the caller gets another and may release it
            // without freeing the cached one.
            it->second->addRef();
            cached = true;
            return it->second;
        }
    }
    FbStatus status;
    const DeadlineScope deadline = Watch();
    IStatement* prepared = attachment->prepare(status.get(), transaction, text.size(), text.c_str(),
                                               dialect_, IStatement::PREPARE_PREFETCH_METADATA);
    status.Check();
    constexpr std::size_t kStatementsKept = 64;
    // Up to 64 texts are cached; later ones are prepared each time and belong to the caller alone,
    // with cached false.
    if (kept_ && statements_.size() < kStatementsKept) {
        prepared->addRef();
        statements_.emplace(text, prepared);
        cached = true;
    }
    return prepared;
}

void FbConnection::ExecuteImmediate(const std::string& sqlUtf8) {
    ExecuteCp1250(ToCp1250(sqlUtf8));
}

void FbConnection::ExecuteCp1250(std::string_view sqlBytes) {
    ITransaction* transaction = Transaction();
    FbStatus status;
    const DeadlineScope deadline = Watch();
    attachment_->execute(status.get(), transaction, sqlBytes.size(), sqlBytes.data(), dialect_,
                         nullptr, nullptr, nullptr, nullptr);
    status.Check();
}

void FbConnection::Register(FbResourceHolder* holder) {
    if (std::find(holders_.begin(), holders_.end(), holder) == holders_.end()) {
        holders_.push_back(holder);
    }
}

void FbConnection::Unregister(FbResourceHolder* holder) {
    holders_.erase(std::remove(holders_.begin(), holders_.end(), holder), holders_.end());
}

void FbConnection::ReleaseHolders() noexcept {
    for (FbResourceHolder* holder : holders_) {
        holder->ReleaseClientObjects();
    }
}

// Releases the client references without asking the server to roll back or detach.
void FbConnection::DropHandles() noexcept {
    ReleaseHolders();
    for (auto& [text, statement] : statements_) {
        statement->release();
    }
    statements_.clear();
    if (transaction_) {
        transaction_->release();
        transaction_ = nullptr;
    }
    if (attachment_) {
        attachment_->release();
        attachment_ = nullptr;
    }
    ++generation_;
}

void FbConnection::DropDatabase() {
    Attachment();
    // Cached statements are freed, pooled attachments of this database under any user detached,
    // holders released and the transaction rolled back, in that order, before the drop.
    PooledAttachment own{nullptr, dialect_, std::move(statements_)};
    statements_.clear();
    EndAttachment(own);                              // frees the statements only
    attachment_pool::Discard(databaseName_ + '\0');  // kept attachments would hold it open
    ReleaseHolders();
    Rollback();
    FbStatus status;
    attachment_->dropDatabase(status.get());  // releases the interface on success
    status.Check();
    // attachment_ is cleared only when the drop succeeded; a failed Check leaves it attached.
    attachment_ = nullptr;
    ++generation_;
}

void FbConnection::Detach() {
    if (!attachment_) {
        return;
    }
    // With keeping on, a successful Keep ends here; a failed one falls through to the full end
    // below.
    if (kept_ && Keep()) {
        return;
    }
    const DeadlineScope deadline = Watch();
    ReleaseHolders();
    {
        PooledAttachment own{nullptr, dialect_, std::move(statements_)};
        statements_.clear();
        EndAttachment(own);  // frees the statements only
    }
    // The first failure wins: a rollback error is reported over a detach error.
    std::string failure;
    if (transaction_) {
        FbStatus status;
        transaction_->rollback(status.get());
        if (status.Failed()) {
            failure = status.Text();
            transaction_->release();  // a lost connection leaves nothing to roll back
        }
        transaction_ = nullptr;
    }
    FbStatus status;
    attachment_->detach(status.get());
    if (status.Failed()) {
        if (failure.empty()) {
            failure = status.Text();
        }
        attachment_->release();
    }
    // Both handles are let go before the throw, so the object is left detached either way.
    attachment_ = nullptr;
    ++generation_;
    if (!failure.empty()) {
        throw Error(failure);
    }
}

}  // namespace zz
