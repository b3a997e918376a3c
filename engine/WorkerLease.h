#pragma once
// One active worker per database, across computers: the row of VEX_WORKER
// names the worker that runs jobs and its last heartbeat (the database
// server's clock). Another worker takes the row over only when the heartbeat
// is older than kLeaseExpiry; the holder renews it from a thread of its own
// every kHeartbeat and stops starting job steps once its last renewal is older
// than kHoldWindow, well before anyone else may take over.
#include <chrono>
#include <memory>
#include <string>

#include "db/DbSettings.h"

namespace zz {

class TQuery;

// The lease row as anyone may read it: a window deciding at start-up whether
// to run a worker at all, and showing which computer runs the jobs.
struct LeaseHolder {
    std::string owner;  // "host:pid:random"; empty when the lease is free
    std::string host;
    bool live = false;  // held, and its heartbeat within kLeaseExpiry
};
// Reads the row on the caller's query and transaction; throws the
// database's error.
LeaseHolder ReadLeaseHolder(TQuery& query);
// Live, and neither this process's own nor left behind by a process of this
// computer that has ended (a crash less than kLeaseExpiry ago): another
// worker runs the jobs.
bool HeldByAnotherWorker(const LeaseHolder& holder);

class WorkerLease {
public:
    static constexpr std::chrono::seconds kHeartbeat{5};
    static constexpr std::chrono::seconds kHoldWindow{10};
    static constexpr std::chrono::seconds kLeaseExpiry{20};

    explicit WorkerLease(DbSettings database);
    ~WorkerLease();  // gives the lease up, so a standby can take over at once
    WorkerLease(const WorkerLease&) = delete;
    WorkerLease& operator=(const WorkerLease&) = delete;

    // Takes the lease when it is free or expired, renews it when held and its
    // last renewal is older than kHeartbeat; true while this worker holds it,
    // false while another live worker does. Throws the database's error for
    // any other reason (no connection, no lease table): that is no standby.
    bool Acquire();
    // Held and renewed within kHoldWindow: a job step may start. Never waits
    // on the database.
    bool Held() const;
    // The hold no longer counts (a write-back failed: the database may have
    // been away longer than it seems) until a renewal succeeds, the
    // heartbeat's or the next Acquire's; the lease is still given up when
    // this object goes.
    void Forget();
    void Release();
    // The computer named by the lease row as read by the last Acquire.
    std::string ActiveHost() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zz
