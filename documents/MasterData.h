#pragma once
// Lookups of the contractor and article records by their identifiers.
#include <cstdint>
#include <string>

#include "sdk/zavuzada_plugin.h"

namespace zz {

class TQuery;

// Each runs its statement on `query`, fills the record from the first row
// and closes the query. `symbol` (UTF-8) is the document named in the
// message when no row exists. Throw zz::Error.
void LoadKon(TQuery& query, std::int32_t id, const std::string& symbol, TExKon& target);
void LoadKonEx(TQuery& query, std::int32_t id, const std::string& symbol, TExKonEx& target);
void LoadArt(TQuery& query, std::int32_t id, const std::string& symbol, TExArt& target);

}  // namespace zz
