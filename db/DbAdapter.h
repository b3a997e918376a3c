#pragma once
// One connection to a Firebird database with one transaction
// (read_committed, rec_version, nowait) and two query objects. Its own
// operations report through the event log and do not throw (a Commit asked
// to pass its failure on is the one exception).
#include <memory>
#include <string>

#include "db/DbSettings.h"
#include "db/Query.h"

namespace zz {

class FbConnection;  // attachment + transaction handles (db/FbConnection.h)

class TDbAdapter {
public:
    explicit TDbAdapter(DbSettings settings);
    ~TDbAdapter();
    TDbAdapter(const TDbAdapter&) = delete;
    TDbAdapter& operator=(const TDbAdapter&) = delete;

    bool Connect();
    bool IsConnected() const;
    void Disconnect();
    // What Commit does after logging its failure: swallow it (the adapter's
    // own operations never throw) or pass it on to a caller that must know.
    enum class OnFailure { Log, LogAndThrow };
    // Both end the transaction; the next statement starts another.
    void Commit(OnFailure onFailure = OnFailure::Log);
    void Rollback();

    bool Silent = false;

    // The attachment and its transaction, for query objects of the callers.
    FbConnection& Connection();

private:
    DbSettings settings_;
    std::unique_ptr<FbConnection> connection_;

public:
    TQuery Query{*this};
    TQuery DetailQuery{*this};
};

// Parameters of the host's MAT_CFG table; each call uses its own adapter,
// or the unit of work of a connected one.
std::string GetCfgValue(const DbSettings& database, const std::string& name);
std::string GetCfgValue(TDbAdapter& adapter, const std::string& name);
void SetCfgValue(const DbSettings& database, const std::string& name, const std::string& value);

}  // namespace zz
