#include "engine/WorkerLease.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "base/Encoding.h"
#include "base/Error.h"
#include "db/DbLinkError.h"
#include "db/FbConnection.h"
#include "db/OperationDeadline.h"
#include "db/Query.h"
#include "db/TcpProbe.h"

namespace zz {

namespace {

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return "?";
    }
    return name;
}

std::string NewOwner() {
    std::random_device random;
    char part[16];
    std::snprintf(part, sizeof part, "%08x", random());
    return HostName() + ":" + std::to_string(::getpid()) + ":" + part;
}

// The oldest heartbeat of a live lease, on the database server's clock.
std::string LiveSince() {
    return "current_timestamp - " + std::to_string(WorkerLease::kLeaseExpiry.count()) + ".0/86400";
}

}  // namespace

LeaseHolder ReadLeaseHolder(TQuery& query) {
    query.SetSql("select owner, host, case when owner<>'' and beat >= " + LiveSince() +
                 " then 1 else 0 end as live from vex_worker where id=1");
    query.Open();
    LeaseHolder holder;
    if (!query.Eof()) {
        holder.owner = query.AsString("owner");
        holder.host = query.AsString("host");
        holder.live = query.AsInteger("live") == 1;
    }
    query.Close();
    return holder;
}

bool HeldByAnotherWorker(const LeaseHolder& holder) {
    if (!holder.live) {
        return false;
    }
    if (holder.host != HostName()) {
        return true;
    }
    // Owner "host:pid:random": the process of this computer named there.
    const std::size_t first = holder.owner.find(':');
    const std::size_t second =
        first == std::string::npos ? std::string::npos : holder.owner.find(':', first + 1);
    if (second == std::string::npos) {
        return true;
    }
    const std::string digits = holder.owner.substr(first + 1, second - first - 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
        digits.size() > 9) {
        return true;
    }
    const auto pid = static_cast<pid_t>(std::stol(digits));
    if (pid == ::getpid()) {
        return false;
    }
    return !(::kill(pid, 0) != 0 && errno == ESRCH);
}

struct WorkerLease::Impl {
    const std::string owner = NewOwner();
    const std::string host = HostName();
    const std::string databaseip;
    FbConnection connection;
    mutable std::mutex lock;  // the connection and activeHost
    // Read without the lock, which a renewal holds while it waits on the database.
    std::atomic<bool> held{false};
    // Held, but the hold does not count until renewed (Forget); still given
    // up on release, so that a worker that follows another database does not
    // leave the row to expire.
    std::atomic<bool> forgotten{false};
    std::atomic<std::chrono::steady_clock::time_point> renewed{};
    std::string activeHost;
    std::atomic<bool> stop{false};
    std::condition_variable wake;
    std::thread heartbeat;

    explicit Impl(const DbSettings& d) : databaseip(d.databaseip), connection(d) {}

    // Under lock. Throws when the lease can be neither taken nor found held
    // by another live worker.
    bool Renew() {
        try {
            Attach();
            TQuery query(connection);
            query.SetSql(
                "update vex_worker set owner=:owner, host=:host, beat=current_timestamp "
                "where id=1 and (owner=:owner2 or owner='' or beat is null or beat < " +
                LiveSince() + ")");
            query.ParamText("owner", owner);
            query.ParamText("host", host);
            query.ParamText("owner2", owner);
            query.Execute();
            const bool taken = query.RowsAffected() == 1;
            // Who holds it is read only when this worker does not.
            const LeaseHolder holder =
                taken ? LeaseHolder{owner, host, true} : ReadLeaseHolder(query);
            connection.CommitRetaining();
            activeHost = holder.host;
            if (!taken && holder.owner.empty()) {
                throw Error("Brak wiersza blokady pracownika w tabeli VEX_WORKER");
            }
            held = taken;
            if (taken) {
                renewed = std::chrono::steady_clock::now();
                forgotten = false;
            }
        } catch (const DbLinkError&) {
            held = false;
            Drop();
            throw;
        } catch (const std::exception&) {
            held = false;
            Drop();
            // Another worker taking the row at this moment conflicts with
            // this update: that is a standby, anything else an error.
            if (!HeldElsewhere()) {
                throw;
            }
        }
        return held;
    }

    // A lost host is found in half a second, not after the client's long
    // connect timeout, which would also hold up a stop.
    void Attach() {
        if (!connection.IsAttached() && !ProbeDatabaseHost(databaseip)) {
            throw DbLinkError("Nie można połączyć się z hostem=[" + databaseip + ":" +
                              std::to_string(kFirebirdPort) + "]");
        }
        connection.Attach();
    }

    bool HeldElsewhere() noexcept {
        try {
            Attach();
            TQuery query(connection);
            const LeaseHolder holder = ReadLeaseHolder(query);
            connection.CommitRetaining();
            activeHost = holder.host;
            return holder.live && holder.owner != owner;
        } catch (const std::exception&) {
            Drop();
            return false;
        }
    }

    void Drop() noexcept {
        try {
            connection.Detach();
        } catch (const std::exception&) {
            // Detach closes the connection in every case.
        }
    }

    void Beat() {
        const DeadlineScope::StopFlag stopFlag(stop);
        std::unique_lock guard(lock);
        while (!stop) {
            wake.wait_for(guard, kHeartbeat, [this] { return stop.load(); });
            if (!stop && held) {
                try {
                    Renew();
                } catch (const std::exception&) {
                    // Not held now; the worker's next cycle renews and reports.
                }
            }
        }
    }
};

WorkerLease::WorkerLease(DbSettings database) : impl_(std::make_unique<Impl>(database)) {
    impl_->heartbeat = std::thread([this] { impl_->Beat(); });
}

WorkerLease::~WorkerLease() {
    {
        std::lock_guard guard(impl_->lock);
        impl_->stop = true;
    }
    impl_->wake.notify_all();
    impl_->heartbeat.join();
    Release();
    impl_->Drop();
}

bool WorkerLease::Acquire() {
    // Renewed lately (by the heartbeat, or the last cycle): nothing to ask the database.
    if (impl_->held && !impl_->forgotten &&
        std::chrono::steady_clock::now() - impl_->renewed.load() < kHeartbeat) {
        return true;
    }
    std::lock_guard guard(impl_->lock);
    return impl_->Renew();
}

bool WorkerLease::Held() const {
    return impl_->held && !impl_->forgotten &&
           std::chrono::steady_clock::now() - impl_->renewed.load() < kHoldWindow;
}

void WorkerLease::Forget() {
    impl_->forgotten = true;
}

void WorkerLease::Release() {
    std::lock_guard guard(impl_->lock);
    if (!impl_->held.exchange(false)) {
        return;
    }
    try {
        TQuery query(impl_->connection);
        query.SetSql(
            "update vex_worker set owner='', host='', beat=null where id=1 and owner=:owner");
        query.ParamText("owner", impl_->owner);
        query.Execute();
        impl_->connection.CommitRetaining();
    } catch (const std::exception&) {
        impl_->Drop();  // the lease simply expires
    }
}

std::string WorkerLease::ActiveHost() const {
    std::lock_guard guard(impl_->lock);
    return impl_->activeHost;
}

}  // namespace zz
