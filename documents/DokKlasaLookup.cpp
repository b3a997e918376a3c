/*
 * Finds the class of a stored document from MAT_TYP by its two-character type. The class letter is
 * then turned into a code by KlasaCode.
 */
#include "documents/DokKlasaLookup.h"

#include "base/Encoding.h"
#include "base/Error.h"
#include "db/Query.h"
#include "documents/DokKlasa.h"

namespace zz {

namespace {
const char* const kNoClass = "Nie udało się wydobyć klasy dokumentu";
}  // namespace

DokKlasaLookup GetDokumentKlasa(TQuery& query, const std::string& symbol) {
    // The type is the first two characters as stored, blanks and case kept.
    if (Cp1250Length(symbol) < 2) {
        throw Error(kNoClass);
    }
    query.SetSql("select klasa, atrybut\r\nfrom mat_typ\r\nwhere typ=:typ");
    query.ParamText("typ", Cp1250Left(symbol, 2));
    query.Open();
    query.FetchAll();
    if (query.RecordCount() == 0) {
        // The query is closed before the throw, so the caller can reuse it.
        query.Close();
        throw Error(kNoClass);
    }
    query.First();
    const std::string klasa = Trim(query.AsString("KLASA"));
    const std::string atrybut = Trim(query.AsString("ATRYBUT"));
    query.Close();
    // A blank or multi-character class fails here. A single letter outside D, E, L and N throws
    // from KlasaCode with that function's own message.
    if (Cp1250Length(klasa) != 1) {
        throw Error(kNoClass);
    }
    DokKlasaLookup result;
    result.code = KlasaCode(klasa[0]);
    // An upper-case T anywhere in the trimmed attribute sets btoN.
    result.btoN = atrybut.find('T') != std::string::npos;
    return result;
}

}  // namespace zz
