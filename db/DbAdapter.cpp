#include "db/DbAdapter.h"

#include <chrono>
#include <exception>
#include <utility>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/EventLog.h"
#include "db/FbConnection.h"
#include "db/TcpProbe.h"

namespace zz {

namespace {

std::string MessageOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "nieznany błąd";
    }
}

}  // namespace

TDbAdapter::TDbAdapter(DbSettings settings)
    : settings_(std::move(settings)), connection_(std::make_unique<FbConnection>(settings_)) {
    connection_->SetKept(true);
}

TDbAdapter::~TDbAdapter() {
    Disconnect();
}

FbConnection& TDbAdapter::Connection() {
    return *connection_;
}

bool TDbAdapter::IsConnected() const {
    return connection_->IsAttached();
}

bool TDbAdapter::Connect() {
    // A kept attachment serves the unit of work without a word in the log.
    if (!connection_->IsAttached() && connection_->AttachKept()) {
        return true;
    }
    if (!Silent) {
        AddLog("Łączenie z bazą danych", 'L');
    }
    try {
        const std::string& ip = settings_.databaseip;
        if (ip == "ERR") {
            throw Error("Brak adresu IP bazy danych");
        }
        if (!ProbeDatabaseHost(ip)) {
            throw Error("Nie można połączyć się z hostem=[" + ip + ":" +
                        std::to_string(kFirebirdPort) + "]");
        }
        connection_->Attach();
    } catch (...) {
        LogError("TDbAdapter",
                 "Błąd podczas łączenia z bazą danych: " + MessageOf(std::current_exception()));
        return false;
    }
    if (!Silent) {
        LogOk("Poprawnie połączono z bazą danych");
    }
    return true;
}

void TDbAdapter::Disconnect() {
    if (!connection_->IsAttached()) {
        return;  // nothing attached, nothing to end or to report
    }
    try {
        // Kept for the next unit of work: only its transaction ends.
        const bool keep = connection_->WillKeep();
        if (!Silent && !keep) {
            AddLog("Zamykam połączenie z bazą danych", 'L');
        }
        Query.Close();
        DetailQuery.Close();
        connection_->Detach();  // rolls back what is uncommitted
        if (!Silent && !keep) {
            LogOk("Poprawnie zamknięto połączenie z bazą danych");
        }
    } catch (...) {
        LogError("TDbAdapter",
                 "Błąd rozłączania z bazy danych: " + MessageOf(std::current_exception()));
    }
}

void TDbAdapter::Commit(OnFailure onFailure) {
    try {
        AddLog("Zatwierdzam zmiany do bazy danych", 'L');
        connection_->Attachment();  // a closed connection has nothing to commit: an error
        // Ended, not retained: under read committed the next statement's new
        // transaction sees the same, and the server need not keep this one.
        connection_->Commit();
        LogOk("Zatwierdzono zmiany do bazy danych");
    } catch (...) {
        LogError("TDBAdapter",
                 "Błąd zatwierdzania zmian do bazy danych: " + MessageOf(std::current_exception()));
        if (onFailure == OnFailure::LogAndThrow)
            throw;
    }
}

void TDbAdapter::Rollback() {
    try {
        AddLog("Wycofuję niezatwierdzone zmiany z bazy danych", 'L');
        connection_->Attachment();
        connection_->Rollback();
        LogOk("Wycofano niezatwierdzone zmiany do bazy danych");
    } catch (...) {
        LogError("TDBAdapter", "Błąd wycofywania niezatwierdzonych zmian z bazy danych: " +
                                   MessageOf(std::current_exception()));
    }
}

}  // namespace zz
