/*
 * Loads a document, found by its symbol, into an ExDok: a class lookup picks one of three loaders,
 * and each reads a header row, its contractor, and its position rows with their articles. Classes
 * D and E also write the exchange DBF file. Main statements run on the adapter's Query and per-row
 * lookups on DetailQuery. Any failure is an exception caught once in LoadDokument, which logs it
 * and returns false.
 */
#include "documents/LoadDokument.h"

#include <exception>
#include <memory>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/EventLog.h"
#include "db/DbAdapter.h"
#include "documents/DokKlasa.h"
#include "documents/DokKlasaLookup.h"
#include "documents/ExchangeDbf.h"
#include "documents/LoaderAdapter.h"
#include "documents/MasterData.h"
#include "documents/RecordLoad.h"

namespace zz {

namespace {

// Positions of a non-collective document, one row per article (POZ): quantities are summed and
// other columns taken by max. Two rows of POZ 7 with ILOSC 2 and 3 give one row with ILOSC 5. The
// aliases keep the mat_roz column names that kExRoz reads.
const char* const kGroupedRoz =
    "select  max(ID) as ID,\r\n        POZ,\r\n        max(POZP) as POZP,\r\n"
    "        max(SEL) as SEL,\r\n        max(CENA_NETTO) as CENA_NETTO,\r\n"
    "        max(CEN_BRUTTO) as CEN_BRUTTO,\r\n        max(DATA) as DATA,\r\n"
    "        max(KON) as KON,\r\n        sum(ILOSC) as ILOSC,\r\n"
    "        max(DOKUMENT) as DOKUMENT,\r\n        max(VAT) as VAT,\r\n"
    "        max(KLASA) as KLASA,\r\n        max(AKW) as AKW,\r\n"
    "        max(CENA_EWID) as CENA_EWID,\r\n        max(CENA_EWIDBR) as CENA_EWIDBR,\r\n"
    "        max(SGN) as SGN,\r\n        max(DZB) as DZB,\r\n        max(LP_) as LP_,\r\n"
    "        max(WYDAL) as WYDAL,\r\n        max(KOMPENSATA) as KOMPENSATA,\r\n"
    "        max(NAMINUS) as NAMINUS,\r\n        max(ODCHYLENIE) as ODCHYLENIE,\r\n"
    "        max(DEAL) as DEAL,\r\n        max(ODCHYL_WAL) as ODCHYL_WAL\r\n"
    "from mat_roz\r\nwhere dokument=:dok\r\ngroup by poz";

// Positions of a collective document: the mat_roz rows linked to it through mat_dzb.pozr, taken
// whole and ungrouped.
const char* const kCollectiveRoz =
    "select roz.*\r\nfrom mat_roz roz\r\njoin mat_dzb dzb on roz.id=dzb.pozr\r\n"
    "where dzb.dokument=:dok";

// Rows for the exchange file: each position joined with its article's columns plus two computed
// values; cena_netto 2.5 times ilosc 4 gives wart_netto 10.
const char* const kExchangeRows =
    "select roz.*,\r\n       art.*,\r\n       roz.cena_netto*roz.ilosc as wart_netto,\r\n"
    "       roz.cen_brutto*roz.ilosc as war_brutto\r\nfrom mat_roz roz\r\n"
    "join mat_art art on roz.poz=art.id\r\nwhere roz.dokument=:dok";

// Runs a statement with the document symbol and stands on its first row.
void OpenForDok(TQuery& query, const char* sql, const std::string& symbol) {
    query.SetSql(sql);
    query.ParamText("dok", symbol);
    query.Open();
    // All rows are fetched before callers read RecordCount, which OpenHeader checks and
    // LoadPositions sizes its array by.
    query.FetchAll();
    query.First();
}

void OpenHeader(TQuery& query, const char* sql, const std::string& symbol) {
    OpenForDok(query, sql, symbol);
    // With no header row in the class's table the load stops here, and the query is closed before
    // throwing.
    if (query.RecordCount() == 0) {
        query.Close();
        throw Error("Nie znaleziono dokumentu o symbolu=[" + symbol + "]");
    }
}

// The symbol of a text[N] field as UTF-8, for messages.
template <std::size_t M>
std::string Symbol(const unsigned char (&field)[M]) {
    // Two overloads because Dokument is a fixed text buffer in most records but a pointer in
    // TExDzp; both return the text as UTF-8 for messages.
    return FromCp1250(TextOf(field));
}

std::string Symbol(const char* field) {
    return FromCp1250(StringOf(field));
}

// One element per row of the open query: its own columns, then its article.
template <class T>
T* LoadPositions(TQuery& query, TQuery& detail, const RecordDef& def, DokStorage& storage) {
    // Expects the query already opened by OpenForDok. Articles go through detail because LoadArt
    // sets its own statement on the query it is given and closes it, which would lose the position
    // rows being walked.
    T* items = storage.NewArray<T>(static_cast<std::size_t>(query.RecordCount()));
    query.First();
    for (T& item : ArrayOf(items)) {
        ReadRecord(def, &item, query, &storage);
        LoadArt(detail, item.Poz, Symbol(item.Dokument), item.Art);
        query.Next();
    }
    query.Close();
    return items;
}

void LoadOew(TDbAdapter& db, ExDok& dok, const std::string& symbol, const std::string& dbfFile) {
    TExDok& rec = dok.Rec();
    OpenHeader(db.Query, "select * from mat_oew where dokument=:dok", symbol);
    ReadRecord(kExOew, &rec.Oew, db.Query);
    LoadKon(db.Query, rec.Oew.Kon, Symbol(rec.Oew.Dokument), rec.Oew.Odbiorca);
    db.Query.Close();

    // Dzb is read trimmed, so a one-character "T" marks a collective document and picks
    // kCollectiveRoz.
    const bool collective = TextOf(rec.Oew.Dzb) == "T";
    OpenForDok(db.Query, collective ? kCollectiveRoz : kGroupedRoz, symbol);
    rec.Roz = LoadPositions<TExRoz>(db.Query, db.DetailQuery, kExRoz, dok.Storage());

    // The query is reopened for the exchange rows because LoadPositions closed it; SaveToDBF reads
    // them from db.Query.
    OpenForDok(db.Query, kExchangeRows, symbol);
    TExportZEFO4EXDBF::SaveToDBF(db.Query, dbfFile);
    db.Query.Close();
}

void LoadDza(TDbAdapter& db, ExDok& dok, const std::string& symbol) {
    TExDok& rec = dok.Rec();
    OpenHeader(db.Query, "select * from mat_dza where dokument=:dok", symbol);
    ReadRecord(kExDza, &rec.Dza, db.Query);
    LoadKonEx(db.Query, rec.Dza.Kon, Symbol(rec.Dza.Dokument), rec.Dza.Dostawca);
    db.Query.Close();

    OpenForDok(db.Query, "select * from mat_dzp where dokument=:dok", symbol);
    rec.Dzp = LoadPositions<TExDzp>(db.Query, db.DetailQuery, kExDzp, dok.Storage());
}

void LoadOfe(TDbAdapter& db, ExDok& dok, const std::string& symbol) {
    TExDok& rec = dok.Rec();
    OpenHeader(db.Query, "select * from mat_ofe where dokument=:dok", symbol);
    ReadRecord(kExOfe, &rec.Ofe, db.Query, &dok.Storage());
    LoadKon(db.DetailQuery, rec.Ofe.Kon, Symbol(rec.Ofe.Dokument), rec.Ofe.Odbiorca);
    db.Query.Close();

    OpenForDok(db.Query, "select * from mat_ofp where dokument=:dok", symbol);
    rec.Ofp = LoadPositions<TExOfp>(db.Query, db.DetailQuery, kExOfp, dok.Storage());
}

// Over the unit of work of shared, or over an adapter of its own when null.
bool LoadDokument(TDbAdapter* shared, ExDok& dok, const std::string& symbol,
                  const std::string& dbfFile) {
    AddLog("Ładowanie dokumentu o symbolu=[" + symbol + "]", 'L');
    // Cleared first, so a failed load leaves only what this call filled.
    dok.Clear();
    // Created outside the try block: the adapter disconnects (and logs that)
    // after the failure line, not before it.
    std::unique_ptr<TDbAdapter> own;
    bool loaded = false;
    try {
        TDbAdapter& db = LoaderAdapter(
            shared, own,
            "Przerywam odczytywanie dokumentu z powodu problemu z połączeniem do bazy danych");
        const DokKlasaLookup klasa = GetDokumentKlasa(db.Query, symbol);
        dok.Rec().DokKlasa = klasa.code;
        dok.Rec().BtoN = klasa.btoN ? 1 : 0;
        // A class code with none of these cases sets only DokKlasa and BtoN and still counts as
        // loaded.
        switch (klasa.code) {
            case ZZ_KLASA_D:
            case ZZ_KLASA_E:
                LoadOew(db, dok, symbol, dbfFile);
                break;
            case ZZ_KLASA_L:
                LoadDza(db, dok, symbol);
                break;
            case ZZ_KLASA_N:
                LoadOfe(db, dok, symbol);
                break;
        }
        LogOk("Dokument o symbolu=[" + symbol + "] załadowany poprawnie");
        loaded = true;
    } catch (const std::exception& e) {
        LogError("TFVDok.Load",
                 "Błąd podczas ładowania dokumentu o symbolu=[" + symbol + "]: " + e.what());
    }
    own.reset();
    return loaded;
}

}  // namespace

// Runs over an adapter of its own, connected to the configured database and released before
// returning.
bool LoadDokument(ExDok& dok, const std::string& symbol, const std::string& dbfFile) {
    return LoadDokument(nullptr, dok, symbol, dbfFile);
}

bool LoadDokument(TDbAdapter& db, ExDok& dok, const std::string& symbol,
                  const std::string& dbfFile) {
    return LoadDokument(&db, dok, symbol, dbfFile);
}

bool LoadDokument(ExDok& dok, const std::string& symbol) {
    return LoadDokument(dok, symbol, GetDbfFileName());
}

}  // namespace zz
