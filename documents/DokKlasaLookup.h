#pragma once
// The class of a stored document, looked up in the host's document types. Apart
// from the class table so that the generator child needs no database code.
#include <cstdint>
#include <string>

namespace zz {

class TQuery;

struct DokKlasaLookup {
    std::uint8_t code = 0;
    bool btoN = false;
};

// Class and BtoN flag of a document symbol from MAT_TYP, on an open
// connection's query. Throws zz::Error.
DokKlasaLookup GetDokumentKlasa(TQuery& query, const std::string& symbol);

}  // namespace zz
