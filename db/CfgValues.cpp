// GetCfgValue / SetCfgValue: the host's MAT_CFG parameters.
#include "base/Encoding.h"
#include "db/DbAdapter.h"

namespace zz {

std::string GetCfgValue(const DbSettings& database, const std::string& name) {
    TDbAdapter adapter(database);  // its destruction disconnects, also after a failure
    adapter.Connect();             // a failure is logged by the adapter; the query then fails
    return GetCfgValue(adapter, name);
}

std::string GetCfgValue(TDbAdapter& adapter, const std::string& name) {
    TQuery& query = adapter.Query;
    query.SetSql("select wartosc from mat_cfg where parametr=:parametr");
    query.ParamText("parametr", name);
    query.Open();
    query.FetchAll();
    std::string value;
    if (query.RecordCount() > 0) {
        value = Trim(query.AsString("wartosc"));
    }
    query.Close();
    return value;
}

void SetCfgValue(const DbSettings& database, const std::string& name, const std::string& value) {
    TDbAdapter adapter(database);
    adapter.Connect();
    TQuery& query = adapter.Query;
    query.SetSql("select count(*) as c from mat_cfg where parametr=:parametr");
    query.ParamText("parametr", name);
    query.Open();
    const auto count = query.AsInteger("c");
    query.Close();
    if (count > 0) {
        query.SetSql("update mat_cfg set wartosc=:wartosc where parametr=:parametr");
    } else {
        query.SetSql("insert into mat_cfg(parametr, wartosc)\r\nvalues(:parametr, :wartosc)");
    }
    query.ParamText("parametr", name);
    query.ParamText("wartosc", value);
    query.Execute();
    // A value rolled back at the disconnect must not pass for a stored one.
    adapter.Commit(TDbAdapter::OnFailure::LogAndThrow);
}

}  // namespace zz
