/*
 * Implements TQuery. SetSql maps the named parameters once, and the statement is prepared lazily
 * against the connection and again whenever the connection's generation changes. Open and Execute
 * then run it under a DeadlineScope. Open reads every row into memory before returning, so
 * navigation, column lookup and Locate work on the buffered rows without further server calls.
 * Impl registers with the connection as an FbResourceHolder, which lets the connection release the
 * statement, and a statement taken from the connection's cache is released, never freed. Parameter
 * values are kept by upper-case name and are laid out per marker each time a statement runs.
 */
#include "db/Query.h"

#include <algorithm>
#include <map>
#include <optional>

#include "base/Encoding.h"
#include "base/Error.h"
#include "db/DbAdapter.h"
#include "db/DbValueConvert.h"
#include "db/FbConnection.h"
#include "db/FbMessage.h"
#include "db/FbStatus.h"
#include "db/OperationDeadline.h"
#include "db/SqlParams.h"

namespace zz {

using namespace Firebird;

namespace {

// Only ASCII a-z change; all other bytes, UTF-8 sequences included, pass through unchanged.
std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return text;
}

// These two statement types are read through a cursor; every other type goes through execute.
bool IsSelect(unsigned type) {
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

}  // namespace

struct TQuery::Impl final : FbResourceHolder {
    explicit Impl(FbConnection& c) : connection(c) { connection.Register(this); }
    ~Impl() {
        ReleaseClientObjects();
        connection.Unregister(this);
    }

    // If free fails, the interface is still released so it is not kept. The pointer is then
    // nulled, so the next Prepare prepares the text again.
    void ReleaseClientObjects() noexcept override {
        if (statement) {
            if (cachedStatement) {
                statement->release();  // the connection keeps it prepared
            } else {
                FbStatus status;
                statement->free(status.get());  // releases the interface on success
                if (status.Failed()) {
                    statement->release();
                }
            }
            statement = nullptr;
        }
    }

    IStatement* Prepare() {
        connection.Attachment();  // throws when not attached
        // A statement prepared under an older generation of the connection is dropped and prepared
        // anew, even though the pointer is still set.
        if (statement && preparedGeneration == connection.Generation()) {
            return statement;
        }
        ReleaseClientObjects();
        // With parameter checking off, the raw text goes to the server with its colons; either
        // text is converted to Windows-1250 first.
        const std::string text = ToCp1250(paramCheck ? mapped.text : sql);
        statement = connection.Prepare(text, cachedStatement);
        preparedGeneration = connection.Generation();
        return statement;
    }

    // The values bound so far, one per marker of the statement.
    std::vector<const ParamValue*> MarkerValues() const {
        // A name used at two markers yields the same pointer twice. An unbound name, or the empty
        // name of a bare "?", yields null. The pointers stay valid until params changes.
        std::vector<const ParamValue*> values;
        if (!paramCheck) {
            return values;
        }
        for (const std::string& name : mapped.names) {
            const auto it = params.find(name);
            values.push_back(it == params.end() ? nullptr : &it->second);
        }
        return values;
    }

    // Drops only the buffered result; the prepared statement survives for the next run.
    void ClearResult() {
        open = false;
        columns.clear();
        rows.clear();
        position = 0;
        eof = true;
    }

    const std::vector<DbValue>* CurrentRow() const {
        if (!open || rows.empty()) {
            return nullptr;
        }
        // Next, First and Locate keep position within rows, so indexing is in range whenever rows
        // is not empty.
        return &rows[position];
    }

    // The value of a named column in the current row; nullopt gives "" / 0.
    std::optional<DbValue> Column(const std::string& name) const {
        // A closed query answers nullopt before the name is checked, so an unknown column throws
        // only while the query is open.
        if (!open) {
            return std::nullopt;
        }
        const int index = FieldIndex(name);
        if (index < 0) {
            throw Error("Nie znaleziono kolumny [" + name + "]");
        }
        const std::vector<DbValue>* row = CurrentRow();
        if (!row) {
            return std::nullopt;
        }
        return (*row)[index];
    }

    // Linear search with both sides upper-cased; when two columns share a name, the first wins.
    int FieldIndex(const std::string& name) const {
        const std::string wanted = UpperAscii(name);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (UpperAscii(columns[i].name) == wanted) {
                return int(i);
            }
        }
        return -1;
    }

    FbConnection& connection;
    std::string sql;
    bool paramCheck = true;
    MappedSql mapped;
    std::map<std::string, ParamValue> params;  // by upper-case name

    IStatement* statement = nullptr;
    bool cachedStatement = false;  // shared with the connection's cache: released, not freed
    // The connection generation the statement was prepared in, compared by Prepare.
    std::uint64_t preparedGeneration = 0;

    bool open = false;
    std::vector<DbColumn> columns;
    std::vector<std::vector<DbValue>> rows;
    std::size_t position = 0;
    // True when the result is empty or Next has moved past the last row.
    bool eof = true;
};

TQuery::TQuery(TDbAdapter& adapter) : TQuery(adapter.Connection()) {}

TQuery::TQuery(FbConnection& connection) : impl_(std::make_unique<Impl>(connection)) {}

TQuery::~TQuery() = default;

void TQuery::SetSql(const std::string& sql) {
    Close();
    // Bound values are cleared even when the text is unchanged, so each run must bind its
    // parameters again.
    impl_->params.clear();
    if (sql == impl_->sql) {
        return;  // the same text again (a lookup per row) keeps its prepared statement
    }
    impl_->ReleaseClientObjects();
    impl_->sql = sql;
    impl_->mapped = MapNamedParameters(sql);
}

const std::string& TQuery::Sql() const {
    return impl_->sql;
}

void TQuery::SetParamCheck(bool on) {
    // The text sent to the server differs between the two modes, so the prepared statement is
    // dropped.
    if (impl_->paramCheck != on) {
        impl_->ReleaseClientObjects();
        impl_->paramCheck = on;
    }
}

namespace {

// Upper-cases the name, strips one leading colon and requires it among the mapped names: "jobid"
// and ":JobId" both give "JOBID", and any other name throws.
std::string CheckedParamName(const MappedSql& mapped, const std::string& name) {
    std::string key = UpperAscii(name);
    if (!key.empty() && key[0] == ':') {
        key.erase(0, 1);
    }
    if (std::find(mapped.names.begin(), mapped.names.end(), key) == mapped.names.end()) {
        throw Error("Nieznany parametr zapytania [" + name + "]");
    }
    return key;
}

}  // namespace

void TQuery::ParamInt(const std::string& name, std::int64_t value) {
    // operator[] creates or overwrites, so binding a name again replaces both its value and its
    // kind.
    ParamValue& param = impl_->params[CheckedParamName(impl_->mapped, name)];
    param.isText = false;
    param.integer = value;
}

void TQuery::ParamText(const std::string& name, const std::string& value) {
    ParamValue& param = impl_->params[CheckedParamName(impl_->mapped, name)];
    param.isText = true;
    // Stored as Windows-1250 bytes, the encoding the server receives.
    param.bytes = ToCp1250(value);
}

void TQuery::Open() {
    // Closing first means a failure below leaves the query closed, since the new rows are assigned
    // only at the end.
    Close();
    IStatement* statement = impl_->Prepare();
    // The scope lives to the end of Open, so fetching every row stays under the deadline too.
    const DeadlineScope deadline = impl_->connection.Watch();
    ITransaction* transaction = impl_->connection.Transaction();
    FbStatus status;
    InputMessage input(statement, impl_->MarkerValues());
    ResultReader reader(statement, impl_->connection);
    const unsigned type = statement->getType(status.get());
    status.Check();
    std::vector<std::vector<DbValue>> rows;
    if (IsSelect(type)) {
        FbRef<IResultSet> cursor(statement->openCursor(status.get(), transaction, input.Metadata(),
                                                       input.Buffer(), reader.Metadata(), 0));
        status.Check();
        // Stops on any result other than RESULT_OK; the Check that follows tells end-of-data from
        // an error.
        while (cursor->fetchNext(status.get(), reader.Buffer()) == IStatus::RESULT_OK) {
            rows.push_back(reader.Row(transaction));
        }
        status.Check();
        cursor->close(status.get());  // releases the interface on success
        status.Check();
        cursor.release();
    } else {
        statement->execute(status.get(), transaction, input.Metadata(), input.Buffer(),
                           reader.Metadata(), reader.Buffer());
        status.Check();
        if (reader.Metadata()) {
            // A non-select with output metadata yields exactly one row.
            rows.push_back(reader.Row(transaction));  // EXECUTE PROCEDURE with outputs
        }
    }
    impl_->columns = reader.Columns();
    impl_->rows = std::move(rows);
    impl_->open = true;
    impl_->position = 0;
    // An empty result opens with eof already true, and position stays 0.
    impl_->eof = impl_->rows.empty();
}

bool TQuery::IsOpen() const {
    return impl_->open;
}

bool TQuery::Eof() const {
    return !impl_->open || impl_->eof;
}

void TQuery::Next() {
    if (!impl_->open) {
        return;
    }
    // Example: with three rows at position 2, Next sets eof and position stays 2.
    if (impl_->position + 1 < impl_->rows.size()) {
        ++impl_->position;
    } else {
        impl_->eof = true;  // stays on the last row, like a dataset at its end
    }
}

void TQuery::First() {
    // On a closed query rows is empty, so this only sets eof.
    impl_->position = 0;
    impl_->eof = impl_->rows.empty();
}

void TQuery::FetchAll() {
    // Rows are buffered by Open; nothing is left to fetch.
}

int TQuery::RecordCount() const {
    // A closed query counts 0 rows, even if it had rows before Close.
    return impl_->open ? int(impl_->rows.size()) : 0;
}

void TQuery::Close() {
    impl_->ClearResult();
}

void TQuery::Execute() {
    Close();
    // Reset first, so a select or a failure leaves 0 rows affected.
    rowsAffected_ = 0;
    IStatement* statement = impl_->Prepare();
    const DeadlineScope deadline = impl_->connection.Watch();
    ITransaction* transaction = impl_->connection.Transaction();
    FbStatus status;
    InputMessage input(statement, impl_->MarkerValues());
    const unsigned type = statement->getType(status.get());
    status.Check();
    if (IsSelect(type)) {
        // A select is run only for its effects: the cursor is opened without output metadata and
        // closed without fetching.
        FbRef<IResultSet> cursor(statement->openCursor(status.get(), transaction, input.Metadata(),
                                                       input.Buffer(), nullptr, 0));
        status.Check();
        cursor->close(status.get());
        status.Check();
        cursor.release();
        return;
    }
    // Supplies output buffers for procedures with outputs; the values are not kept.
    ResultReader reader(statement, impl_->connection);
    statement->execute(status.get(), transaction, input.Metadata(), input.Buffer(),
                       reader.Metadata(), reader.Buffer());
    status.Check();
    rowsAffected_ = statement->getAffectedRecords(status.get());
    status.Check();
}

std::string TQuery::AsString(const std::string& column) const {
    const auto value = impl_->Column(column);
    return value ? ValueText(*value) : std::string();
}

std::int64_t TQuery::AsInteger(const std::string& column) const {
    const auto value = impl_->Column(column);
    return value ? ValueInteger(*value) : 0;
}

double TQuery::AsDouble(const std::string& column) const {
    const auto value = impl_->Column(column);
    return value ? ValueDouble(*value) : 0;
}

bool TQuery::AsBoolean(const std::string& column) const {
    const auto value = impl_->Column(column);
    return value ? ValueBoolean(*value) : false;
}

bool TQuery::IsNull(const std::string& column) const {
    const auto value = impl_->Column(column);
    // A closed query or a missing current row counts as NULL.
    return value ? value->isNull : true;
}

const std::vector<DbColumn>& TQuery::Columns() const {
    return impl_->columns;
}

DbValue TQuery::Value(std::size_t index) const {
    const std::vector<DbValue>* row = impl_->CurrentRow();
    // Without a row, the result is a NULL value that still carries the column's type when the
    // index names a column.
    if (!row || index >= row->size()) {
        DbValue empty;
        if (index < impl_->columns.size()) {
            empty.type = impl_->columns[index].type;
        }
        return empty;
    }
    return (*row)[index];
}

int TQuery::FieldIndex(const std::string& column) const {
    return impl_->FieldIndex(column);
}

void TQuery::Unprepare() {
    impl_->ReleaseClientObjects();
}

bool TQuery::Locate(const std::string& column, const std::string& prefix) {
    if (!impl_->open) {
        return false;
    }
    const int index = impl_->FieldIndex(column);
    if (index < 0) {
        throw Error("Nie znaleziono kolumny [" + column + "]");
    }
    // Both sides are upper-cased in Windows-1250, so accented letters match across case. An empty
    // prefix matches the first row.
    const std::string wanted = UpperCp1250(ToCp1250(prefix));
    for (std::size_t i = 0; i < impl_->rows.size(); ++i) {
        const std::string text = UpperCp1250(ToCp1250(ValueText(impl_->rows[i][index])));
        if (text.compare(0, wanted.size(), wanted) == 0) {
            impl_->position = i;
            impl_->eof = false;
            return true;
        }
    }
    // When nothing matches, position and eof are left as they were.
    return false;
}

}  // namespace zz
