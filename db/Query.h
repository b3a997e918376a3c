#pragma once
// A statement with named parameters (":jobid") over one adapter's attachment
// and transaction. Texts are UTF-8 here and Windows-1250 in the database.
// Statement errors throw zz::Error with the client's own text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zz {

class TDbAdapter;
class FbConnection;

enum class DbType { Integer, Numeric, Double, Text, Date, Blob, Other };

struct DbColumn {
    std::string name;  // as the database names it (upper case)
    DbType type = DbType::Other;
    int size = 0;   // characters for texts, bytes otherwise
    int scale = 0;  // decimal places of NUMERIC/DECIMAL columns
};

struct DbValue {
    bool isNull = true;
    DbType type = DbType::Other;
    std::int64_t integer = 0;  // Integer, and Numeric unscaled
    double number = 0;         // Double, Numeric scaled, Date as days since 1899-12-30
    std::string text;          // Text and Blob (UTF-8)
};

class TQuery {
public:
    explicit TQuery(TDbAdapter& adapter);
    // A query over a connection of its own (schema installation, tools).
    explicit TQuery(FbConnection& connection);
    ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    void SetSql(const std::string& sql);  // closes an open result
    const std::string& Sql() const;

    void ParamInt(const std::string& name, std::int64_t value);
    void ParamText(const std::string& name, const std::string& value);
    // Off: the text goes to the server as written, colons included (PSQL
    // bodies with ":variable"). On by default.
    void SetParamCheck(bool on);

    void Open();  // runs a select and stands on its first row
    bool IsOpen() const;
    bool Eof() const;
    void Next();
    void First();
    void FetchAll();
    int RecordCount() const;
    void Close();
    void Execute();  // update, insert, delete, DDL
    // Rows changed by the last Execute (0 for DDL and selects).
    std::uint64_t RowsAffected() const { return rowsAffected_; }

    // Columns by name, case-insensitive; NULL or no current row gives "" / 0.
    std::string AsString(const std::string& column) const;
    std::int64_t AsInteger(const std::string& column) const;
    double AsDouble(const std::string& column) const;
    bool AsBoolean(const std::string& column) const;
    bool IsNull(const std::string& column) const;

    const std::vector<DbColumn>& Columns() const;
    DbValue Value(std::size_t index) const;  // of the current row
    // Position of a column by name (case-insensitive), -1 when there is none.
    int FieldIndex(const std::string& column) const;
    // Frees the prepared statement (it is prepared again when needed).
    void Unprepare();

    // Moves to the first row whose column begins with prefix, ignoring case.
    bool Locate(const std::string& column, const std::string& prefix);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint64_t rowsAffected_ = 0;
};

}  // namespace zz
