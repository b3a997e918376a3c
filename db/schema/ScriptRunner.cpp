/*
 * Turns a list of split statements into Firebird calls over one connection. Words normalises each
 * statement so that a script's COMMIT or ROLLBACK, with or without WORK, is caught before any
 * prepare and becomes a retaining call on the connection's transaction. Every other statement is
 * prepared in the connection's transaction, and its reported type decides where it runs: DDL goes
 * to RunDdl, the rest to the connection's transaction. PreparedStatement owns the prepared
 * IStatement for one loop pass. Errors come out of FbStatus::Check and end the loop at the failing
 * statement.
 */
#include "db/schema/ScriptRunner.h"

#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "db/FbConnection.h"
#include "db/FbStatus.h"

namespace zz {

using namespace Firebird;

namespace {

// The statement's words, upper case, blanks collapsed ("COMMIT WORK").
std::string Words(std::string_view sql) {
    // Any byte up to the space character counts as blank. A blank only sets a flag, so leading and
    // trailing blanks never add a space: "  commit\n\twork " gives "COMMIT WORK".
    std::string out;
    bool blank = false;
    for (unsigned char c : sql) {
        if (c <= ' ') {
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        out += static_cast<char>(std::toupper(c));
    }
    return out;
}

class PreparedStatement {
public:
    PreparedStatement(FbConnection& connection, const std::string& sql) {
        FbStatus status;
        // PREPARE_PREFETCH_TYPE fetches the statement type along with the prepare, which Type and
        // RunStatements then read.
        statement_.reset(connection.Attachment()->prepare(
            status.get(), connection.Transaction(), static_cast<unsigned>(sql.size()), sql.data(),
            connection.Dialect(), IStatement::PREPARE_PREFETCH_TYPE));
        status.Check();
    }
    ~PreparedStatement() {
        // release() follows only a successful free, because free has already given up the
        // interface; after a failed free the pointer stays in statement_.
        if (statement_) {
            FbStatus status;
            statement_->free(status.get());  // releases the interface on success
            if (!status.Failed()) {
                statement_.release();
            }
        }
    }

    unsigned Type() {
        FbStatus status;
        const unsigned type = statement_->getType(status.get());
        status.Check();
        return type;
    }

    void Execute(ITransaction* transaction) {
        FbStatus status;
        // Select statements cannot go through execute, so they are opened as a cursor instead.
        if (Type() == isc_info_sql_stmt_select || Type() == isc_info_sql_stmt_select_for_upd) {
            // A query in a script has nobody to read it; run it and drop the rows.
            FbRef<IResultSet> cursor(
                statement_->openCursor(status.get(), transaction, nullptr, nullptr, nullptr, 0));
            status.Check();
            cursor->close(status.get());
            status.Check();
            // close released the cursor interface on success, so the reference is detached rather
            // than released a second time.
            cursor.release();
            return;
        }
        ITransaction* result =
            statement_->execute(status.get(), transaction, nullptr, nullptr, nullptr, nullptr);
        status.Check();
        (void)result;  // the same transaction for everything but SET TRANSACTION
    }

private:
    FbRef<IStatement> statement_;
};

void RunDdl(FbConnection& connection, PreparedStatement& statement) {
    // The transaction is read committed with record versions, and nowait makes a lock conflict
    // fail at once instead of blocking the script.
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed,
                                        isc_tpb_rec_version, isc_tpb_nowait};
    FbStatus status;
    FbRef<ITransaction> own(
        connection.Attachment()->startTransaction(status.get(), sizeof tpb, tpb));
    status.Check();
    try {
        statement.Execute(own.get());
        own->commit(status.get());
        status.Check();
        own.release();  // commit released it
    } catch (...) {
        FbStatus rollbackStatus;
        own->rollback(rollbackStatus.get());
        if (!rollbackStatus.Failed()) {
            own.release();
        }
        throw;
    }
}

}  // namespace

void RunStatements(FbConnection& connection, const std::vector<ScriptStatement>& statements) {
    for (const ScriptStatement& statement : statements) {
        const std::string words = Words(statement.sql);
        // The comparison uses the normalised words, so "commit  work" or "Rollback" also match.
        // These statements are never prepared.
        if (words == "COMMIT" || words == "COMMIT WORK") {
            connection.CommitRetaining();
            continue;
        }
        if (words == "ROLLBACK" || words == "ROLLBACK WORK") {
            connection.RollbackRetaining();
            continue;
        }
        PreparedStatement prepared(connection, statement.sql);
        if (prepared.Type() == isc_info_sql_stmt_ddl) {
            RunDdl(connection, prepared);
        } else {
            prepared.Execute(connection.Transaction());
        }
    }
}

void RunScript(FbConnection& connection, std::string_view script) {
    RunStatements(connection, SplitScript(script));
}

}  // namespace zz
