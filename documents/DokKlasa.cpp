#include "documents/DokKlasa.h"

#include "base/Encoding.h"
#include "base/Error.h"
#include "db/Query.h"

namespace zz {

const DokKlasaInfo kDokKlasy[4] = {
    {'D', 1, "MAT_OEW", "MAT_ROZ", "MAT_ODB"},
    {'E', 2, "MAT_OEW", "MAT_ROZ", "MAT_ODB"},
    {'L', 3, "MAT_DZA", "MAT_DZP", "MAT_DOS"},
    {'N', 4, "MAT_OFE", "MAT_OFP", "MAT_ODB"},
};

namespace {
const char* const kUnknownClass = "Nieznana klasa dokumentu";
const char* const kNoClass = "Nie udało się wydobyć klasy dokumentu";
}  // namespace

std::uint8_t KlasaCode(char letter) {
    for (const auto& k : kDokKlasy) {
        if (k.letter == letter) {
            return k.code;
        }
    }
    throw Error(kUnknownClass);
}

const DokKlasaInfo& KlasaInfo(int code) {
    if (code < 1 || code > 4) {
        throw Error(kUnknownClass);
    }
    return kDokKlasy[code - 1];
}

char KlasaLetter(int code) {
    return KlasaInfo(code).letter;
}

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
        query.Close();
        throw Error(kNoClass);
    }
    query.First();
    const std::string klasa = Trim(query.AsString("KLASA"));
    const std::string atrybut = Trim(query.AsString("ATRYBUT"));
    query.Close();
    if (Cp1250Length(klasa) != 1) {
        throw Error(kNoClass);
    }
    DokKlasaLookup result;
    result.code = KlasaCode(klasa[0]);
    result.btoN = atrybut.find('T') != std::string::npos;
    return result;
}

}  // namespace zz
