/*
 * Looks up a contractor or article by id for a document. Each Lookup pairs a statement and its
 * parameter with the two halves of the not-found message. Run opens the statement, reads the first
 * row into the target through a RecordDef, and closes the query.
 */
#include "documents/MasterData.h"

#include "base/Error.h"
#include "db/Query.h"
#include "documents/RecordLoad.h"

namespace zz {

namespace {

struct Lookup {
    const char* sql;
    const char* param;
    // For id 42 and symbol FV1 the contractor message reads: Nie znaleziono kontrahenta o ID=[42]
    // dla dokumentu o symbolu=[FV1].
    const char* missingBefore;  // message: before + id + between + symbol + "]"
    const char* missingBetween;
};

const Lookup kKon{"select * from mat_odb where id=:kon", "kon", "Nie znaleziono kontrahenta o ID=[",
                  "] dla dokumentu o symbolu=["};
// Same message as kKon but on mat_dos, read by LoadKonEx for class L headers.
const Lookup kKonEx{"select * from mat_dos where id=:kon", "kon",
                    "Nie znaleziono kontrahenta o ID=[", "] dla dokumentu o symbolu=["};
const Lookup kArt{"select * from mat_art where id=:id", "id", "Nie znaleziono artykułu o ID=[",
                  "] na dokumencie o symbolu=["};

void Run(const Lookup& lookup, const RecordDef& def, TQuery& query, std::int32_t id,
         const std::string& symbol, void* target) {
    query.SetSql(lookup.sql);
    query.ParamInt(lookup.param, id);
    query.Open();
    query.FetchAll();
    if (query.RecordCount() == 0) {
        query.Close();
        throw Error(lookup.missingBefore + std::to_string(id) + lookup.missingBetween + symbol +
                    "]");
    }
    query.First();
    ReadRecord(def, target, query);
    query.Close();
}

}  // namespace

void LoadKon(TQuery& query, std::int32_t id, const std::string& symbol, TExKon& target) {
    Run(kKon, kExKon, query, id, symbol, &target);
}

void LoadKonEx(TQuery& query, std::int32_t id, const std::string& symbol, TExKonEx& target) {
    Run(kKonEx, kExKonEx, query, id, symbol, &target);
}

void LoadArt(TQuery& query, std::int32_t id, const std::string& symbol, TExArt& target) {
    Run(kArt, kExArt, query, id, symbol, &target);
}

}  // namespace zz
