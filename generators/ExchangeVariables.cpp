/*
 * Fills the script variables of a ZEFO exchange from a byte copy of the TGenerateInfo and from the
 * generator environment. Field values are looked up by name in the record tables of the three
 * document headers. The document and warehouse symbols come from the first header that has them,
 * the DOK_ values from the header of the document's class, and the KON_ values from the recipient
 * record. SetExchangeVariables sets them in a fixed order, and any failing lookup throws
 * zz::Error.
 */
#include "generators/ExchangeVariables.h"

#include <cstring>

#include "base/Encoding.h"
#include "base/Error.h"
#include "documents/DokFormats.h"
#include "documents/FieldKinds.h"
#include "documents/RecordFields.h"

namespace zz {

namespace {

struct Header {
    const RecordDef& def;
    std::size_t offset;  // in TExDok
};

// The three headers in the order the symbol walks use.
const Header kHeaders[] = {
    {kExOew, offsetof(TExDok, Oew)},
    {kExDza, offsetof(TExDok, Dza)},
    {kExOfe, offsetof(TExDok, Ofe)},
};

// Linear search by name; a name missing from the table throws, naming both the field and the
// record.
const FieldDef& Field(const RecordDef& def, std::string_view name) {
    for (const auto& field : def.fields) {
        if (name == field.name) {
            return field;
        }
    }
    throw Error(std::string("Brak pola ") + std::string(name) + " w rekordzie " + def.name);
}

std::string HeaderText(const TExDok& dok, const Header& header, std::string_view name) {
    return FieldText(Field(header.def, name),
                     reinterpret_cast<const unsigned char*>(&dok) + header.offset);
}

// The first header whose field is not empty, trimmed.
std::string FirstOfHeaders(const TExDok& dok, std::string_view name, const char* failure) {
    for (const auto& header : kHeaders) {
        const std::string text = HeaderText(dok, header, name);
        if (!text.empty()) {
            return Trim(text);
        }
    }
    throw Error(failure);
}

// Classes D and E use the Oew header, L the Dza header and N the Ofe header; any other code
// throws.
const Header& HeaderOfClass(int klasa) {
    switch (klasa) {
        case ZZ_KLASA_D:
        case ZZ_KLASA_E:
            return kHeaders[0];
        case ZZ_KLASA_L:
            return kHeaders[1];
        case ZZ_KLASA_N:
            return kHeaders[2];
        default:
            throw Error("Nieznana klasa dokumentu");
    }
}

std::string WithSlash(std::string folder) {
    // An empty folder becomes "/"; "out" becomes "out/", and "out/" stays as it is.
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

}  // namespace

TExportZEFO4EX::TExportZEFO4EX(TScriptVariables& variables, const TGenerateInfo& info,
                               const GeneratorEnvironment& environment)
    : variables_(variables), environment_(environment) {
    std::memcpy(&info_, &info, sizeof info_);
}

std::string TExportZEFO4EX::GetDokumentSymbol(const TExDok& dok) {
    return FirstOfHeaders(dok, "Dokument", "Błąd pobierania symbolu dokumentu w GetDokumentSymbol");
}

std::string TExportZEFO4EX::GetMagazynSymbol(const TExDok& dok) {
    return FirstOfHeaders(dok, "Sel", "Błąd pobierania symbolu magazynu w GetDokumentSymbol");
}

TExKon TExportZEFO4EX::GetOdbiorca(const TExDok& dok) {
    switch (dok.DokKlasa) {
        case ZZ_KLASA_D:
        case ZZ_KLASA_E:
            return dok.Oew.Odbiorca;
        case ZZ_KLASA_N:
            return dok.Ofe.Odbiorca;
        case ZZ_KLASA_L:
            // Class L has no recipient. For it, SetExchangeVariables throws here after the DOK_
            // variables have already been set.
            throw Error("Nie można pobrać odbiorcy dla klasy L dokumentu");
        default:
            throw Error("Nieznana klasa dokumentu");
    }
}

TZEFOHeaderInfo TExportZEFO4EX::GetHeaderInfo() const {
    [[maybe_unused]] DokFormatScope scope;
    const TExDok& dok = info_.ExDok;
    // An unknown class throws before any field is read.
    const Header& header = HeaderOfClass(dok.DokKlasa);
    TZEFOHeaderInfo result;
    result.Dokument = HeaderText(dok, header, "Dokument");
    result.DokZewn = HeaderText(dok, header, "DokZewn");
    result.Data = HeaderText(dok, header, "Data");
    result.Termin = HeaderText(dok, header, "Termin");
    result.Sposob = HeaderText(dok, header, "Sposob");
    result.KonId = HeaderText(dok, header, "Kon");
    result.Uwagi = HeaderText(dok, header, "Uwagi");
    return result;
}

void TExportZEFO4EX::SetExchangeVariables() {
    const TExDok& dok = info_.ExDok;
    auto add = [this](const char* name, const std::string& value) {
        SetScriptVariable(variables_, "", name, value);
    };
    // Environment paths are converted with ToCp1250; texts taken from the document records go in
    // as they are.
    add("ZEFO_FILEFROMVANT", ToCp1250(environment_.exchangeDbfPath));
    // The output file path is the job's folder with a trailing slash, followed by the document
    // symbol.
    add("ZEFO_FILEFORVANT", WithSlash(std::string(TextOf(info_.Dir))) + GetDokumentSymbol(dok));
    add("ZEFO_PATH", ToCp1250(environment_.phpDir));
    add("PRG_MAGAZYN", GetMagazynSymbol(dok));
    add("DB_LOKAL", ToCp1250(environment_.databaseIp + ":" + environment_.databaseLoc));
    add("OPR_ID", "1");
    add("OPR_OPERATOR", "ADMIN");

    // Unlike the symbols above, these come only from the header of the document's class, even
    // where that field is empty.
    const TZEFOHeaderInfo header = GetHeaderInfo();
    add("DOK_DOKUMENT", header.Dokument);
    add("DOK_DOKZEWN", header.DokZewn);
    add("DOK_DATA", header.Data);
    add("DOK_TERMIN", header.Termin);
    add("DOK_SPOSOB", header.Sposob);
    add("DOK_KON_ID", header.KonId);
    add("DOK_UWAGI", header.Uwagi);

    const TExKon odbiorca = GetOdbiorca(dok);
    add("KON_ID", FormatDokInt(odbiorca.Id));
    add("KON_PLATNIK", FormatDokInt(odbiorca.Platnik));
    add("KON_NAZWA", std::string(TextOf(odbiorca.Nazwa)));
    add("KON_CDNAZWA", std::string(TextOf(odbiorca.CdNazwa)));
    add("KON_ADRES", std::string(TextOf(odbiorca.Adres)));
    add("KON_NIP", std::string(TextOf(odbiorca.Ident)));
}

}  // namespace zz
