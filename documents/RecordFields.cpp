/*
 * Describes, for each SDK record the loaders fill, the fields ReadRecord copies from a query row:
 * name, byte offset, storage kind, fixed-buffer capacity, source column, and how that column is
 * read. Each table is paired with its record's size in a RecordDef, which LoadDokument and
 * MasterData pass to ReadRecord. FieldText goes the other way and turns one stored field back into
 * text with the Dok formats. Field and column names may differ, as with Namins from NAMINUS or Lp
 * from LP_.
 */
#include "documents/RecordFields.h"

#include <cstring>

#include "documents/DokFormats.h"
#include "documents/FieldKinds.h"

namespace zz {

// Offsets of the records' own fields, in record order.
const FieldDef kExKonFields[] = {
    {"Id", offsetof(TExKon, Id), FieldKind::Int32, 0, "ID", ReadAs::Whole},
    {"Logo", offsetof(TExKon, Logo), FieldKind::Text, 10, "LOGO", ReadAs::TextTrimmed},
    {"Nazwa", offsetof(TExKon, Nazwa), FieldKind::Text, 50, "NAZWA", ReadAs::TextTrimmed},
    {"CdNazwa", offsetof(TExKon, CdNazwa), FieldKind::Text, 50, "CD_NAZWA", ReadAs::TextTrimmed},
    {"Adres", offsetof(TExKon, Adres), FieldKind::Text, 50, "ADRES", ReadAs::TextTrimmed},
    {"Telefon", offsetof(TExKon, Telefon), FieldKind::Text, 30, "TELEFON", ReadAs::TextTrimmed},
    {"Fax", offsetof(TExKon, Fax), FieldKind::Text, 30, "FAX", ReadAs::TextTrimmed},
    {"Ident", offsetof(TExKon, Ident), FieldKind::Text, 20, "IDENT", ReadAs::TextTrimmed},
    {"Konto", offsetof(TExKon, Konto), FieldKind::Text, 55, "KONTO", ReadAs::TextTrimmed},
    {"Odbiera", offsetof(TExKon, Odbiera), FieldKind::Text, 35, "ODBIERA", ReadAs::TextTrimmed},
    {"Rabat", offsetof(TExKon, Rabat), FieldKind::Double, 0, "RABAT", ReadAs::Number},
    {"GrupaCen", offsetof(TExKon, GrupaCen), FieldKind::Int32, 0, "GRUPA_CEN", ReadAs::Whole},
    {"Termin", offsetof(TExKon, Termin), FieldKind::Int32, 0, "TERMIN", ReadAs::Whole},
    {"Tolerancja", offsetof(TExKon, Tolerancja), FieldKind::Int32, 0, "TOLERANCJA", ReadAs::Whole},
    {"Sposob", offsetof(TExKon, Sposob), FieldKind::Text, 15, "SPOSOB", ReadAs::TextTrimmed},
    {"Transport", offsetof(TExKon, Transport), FieldKind::Text, 10, "TRANSPORT",
     ReadAs::TextTrimmed},
    {"Siec", offsetof(TExKon, Siec), FieldKind::Text, 3, "SIEC", ReadAs::TextTrimmed},
    {"Obszar", offsetof(TExKon, Obszar), FieldKind::Text, 10, "OBSZAR", ReadAs::TextTrimmed},
    {"Akw", offsetof(TExKon, Akw), FieldKind::Int32, 0, "AKW", ReadAs::Whole},
    {"Uwagi", offsetof(TExKon, Uwagi), FieldKind::Text, 25, "UWAGI", ReadAs::TextTrimmed},
    {"Limit", offsetof(TExKon, Limit), FieldKind::Double, 0, "LIMIT", ReadAs::Number},
    {"Vat", offsetof(TExKon, Vat), FieldKind::Text, 1, "VAT", ReadAs::TextTrimmed},
    {"Mag", offsetof(TExKon, Mag), FieldKind::Text, 3, "MAG", ReadAs::TextTrimmed},
    {"EMail", offsetof(TExKon, EMail), FieldKind::Text, 35, "E_MAIL", ReadAs::TextTrimmed},
    {"Platnik", offsetof(TExKon, Platnik), FieldKind::Int32, 0, "PLATNIK", ReadAs::Whole},
    {"Cerber", offsetof(TExKon, Cerber), FieldKind::Text, 1, "CERBER", ReadAs::TextTrimmed},
    {"BezProm", offsetof(TExKon, BezProm), FieldKind::Text, 1, "BEZ_PROM", ReadAs::TextTrimmed},
    {"Siec2", offsetof(TExKon, Siec2), FieldKind::Text, 3, "SIEC2", ReadAs::TextTrimmed},
    {"Jm2", offsetof(TExKon, Jm2), FieldKind::Text, 1, "JM2", ReadAs::TextTrimmed},
    {"WzorFRY", offsetof(TExKon, WzorFRY), FieldKind::Int32, 0, "WZORFRY", ReadAs::Whole},
    {"DokTyp", offsetof(TExKon, DokTyp), FieldKind::Text, 2, "DOKTYP", ReadAs::TextTrimmed},
    {"Kategoria", offsetof(TExKon, Kategoria), FieldKind::Text, 10, "KATEGORIA",
     ReadAs::TextTrimmed},
    {"MaxPoz", offsetof(TExKon, MaxPoz), FieldKind::Int32, 0, "MAXPOZ", ReadAs::Whole},
    {"Ukryj", offsetof(TExKon, Ukryj), FieldKind::Text, 1, "UKRYJ", ReadAs::TextTrimmed},
    {"ObszPoz", offsetof(TExKon, ObszPoz), FieldKind::Int32, 0, "OBSZ_POZ", ReadAs::Whole},
    {"RabatRetro", offsetof(TExKon, RabatRetro), FieldKind::Double, 0, "RABATRETRO",
     ReadAs::Number},
    {"RabatGot", offsetof(TExKon, RabatGot), FieldKind::Text, 1, "RABATGOT", ReadAs::TextTrimmed},
    {"LimitOpzn", offsetof(TExKon, LimitOpzn), FieldKind::Double, 0, "LIMIT_OPZN", ReadAs::Number},
    {"LimitExtra", offsetof(TExKon, LimitExtra), FieldKind::Double, 0, "LIMIT_EXTRA",
     ReadAs::Number},
    {"Ikb", offsetof(TExKon, Ikb), FieldKind::Int32, 0, "IKB", ReadAs::Whole},
    {"Wal", offsetof(TExKon, Wal), FieldKind::Text, 3, "WAL", ReadAs::TextTrimmed},
    {"Kraj", offsetof(TExKon, Kraj), FieldKind::Text, 30, "KRAJ", ReadAs::TextTrimmed},
    {"Uwagi2", offsetof(TExKon, Uwagi2), FieldKind::Text, 30, "UWAGI2", ReadAs::TextTrimmed},
    {"BezMinimum", offsetof(TExKon, BezMinimum), FieldKind::Text, 1, "BEZ_MINIMUM",
     ReadAs::TextTrimmed},
    {"Iln", offsetof(TExKon, Iln), FieldKind::Text, 13, "ILN", ReadAs::TextTrimmed},
    {"Rating", offsetof(TExKon, Rating), FieldKind::Text, 10, "RATING", ReadAs::TextTrimmed},
    {"Blokada", offsetof(TExKon, Blokada), FieldKind::Text, 1, "BLOKADA", ReadAs::TextTrimmed},
    {"Wzspec", offsetof(TExKon, Wzspec), FieldKind::Int32, 0, "WZSPEC", ReadAs::Whole},
    {"WzspecTyp", offsetof(TExKon, WzspecTyp), FieldKind::Int32, 0, "WZSPECTYP", ReadAs::Whole},
    {"Koment", offsetof(TExKon, Koment), FieldKind::Int32, 0, "KOMENT", ReadAs::Whole},
};

// TExKonEx, filled by LoadKonEx from a mat_dos row into the Dostawca of a class L header. It
// repeats many of TExKon's fields, fewer and in another order, and adds CrmStatus and the GPS
// texts. Offsets come from offsetof on TExKonEx, so the two tables cannot share entries even where
// names match. Text capacities give the byte length FieldText hands to TextOf, for example 55 for
// Konto and 24 for Gps.
const FieldDef kExKonExFields[] = {
    {"Id", offsetof(TExKonEx, Id), FieldKind::Int32, 0, "ID", ReadAs::Whole},
    {"Logo", offsetof(TExKonEx, Logo), FieldKind::Text, 10, "LOGO", ReadAs::TextTrimmed},
    {"Nazwa", offsetof(TExKonEx, Nazwa), FieldKind::Text, 50, "NAZWA", ReadAs::TextTrimmed},
    {"CdNazwa", offsetof(TExKonEx, CdNazwa), FieldKind::Text, 50, "CD_NAZWA", ReadAs::TextTrimmed},
    {"Adres", offsetof(TExKonEx, Adres), FieldKind::Text, 50, "ADRES", ReadAs::TextTrimmed},
    {"Ident", offsetof(TExKonEx, Ident), FieldKind::Text, 20, "IDENT", ReadAs::TextTrimmed},
    {"Uwagi", offsetof(TExKonEx, Uwagi), FieldKind::Text, 25, "UWAGI", ReadAs::TextTrimmed},
    {"Limit", offsetof(TExKonEx, Limit), FieldKind::Double, 0, "LIMIT", ReadAs::Number},
    {"Termin", offsetof(TExKonEx, Termin), FieldKind::Int32, 0, "TERMIN", ReadAs::Whole},
    {"Tolerancja", offsetof(TExKonEx, Tolerancja), FieldKind::Int32, 0, "TOLERANCJA",
     ReadAs::Whole},
    {"Transport", offsetof(TExKonEx, Transport), FieldKind::Text, 10, "TRANSPORT",
     ReadAs::TextTrimmed},
    {"Telefon", offsetof(TExKonEx, Telefon), FieldKind::Text, 30, "TELEFON", ReadAs::TextTrimmed},
    {"Fax", offsetof(TExKonEx, Fax), FieldKind::Text, 30, "FAX", ReadAs::TextTrimmed},
    {"Rabat", offsetof(TExKonEx, Rabat), FieldKind::Double, 0, "RABAT", ReadAs::Number},
    {"Konto", offsetof(TExKonEx, Konto), FieldKind::Text, 55, "KONTO", ReadAs::TextTrimmed},
    {"Sposob", offsetof(TExKonEx, Sposob), FieldKind::Text, 15, "SPOSOB", ReadAs::TextTrimmed},
    {"Vat", offsetof(TExKonEx, Vat), FieldKind::Text, 1, "VAT", ReadAs::TextTrimmed},
    {"Mag", offsetof(TExKonEx, Mag), FieldKind::Text, 3, "MAG", ReadAs::TextTrimmed},
    {"EMail", offsetof(TExKonEx, EMail), FieldKind::Text, 35, "E_MAIL", ReadAs::TextTrimmed},
    {"Obszar", offsetof(TExKonEx, Obszar), FieldKind::Text, 10, "OBSZAR", ReadAs::TextTrimmed},
    {"CrmStatus", offsetof(TExKonEx, CrmStatus), FieldKind::Text, 10, "CRM_STATUS",
     ReadAs::TextTrimmed},
    {"GpsLat", offsetof(TExKonEx, GpsLat), FieldKind::Text, 12, "GPS_LAT", ReadAs::TextTrimmed},
    {"GpsLng", offsetof(TExKonEx, GpsLng), FieldKind::Text, 12, "GPS_LNG", ReadAs::TextTrimmed},
    {"Gps", offsetof(TExKonEx, Gps), FieldKind::Text, 24, "GPS", ReadAs::TextTrimmed},
};

// TExArt, filled by LoadArt from mat_art once for every position row, through the detail query in
// LoadPositions. The price levels come in two runs, CNetto1 to CNetto6 and then CBrutto1 to
// CBrutto6, all doubles read as numbers. The four dates (DataSpr, DataZak, DataAkt, TermWazn) are
// Date kind read with DateText. They are stored as a double like the Double fields and differ only
// when FieldText formats them with FormatDokDate. Id sits deep in this record rather than first.
const FieldDef kExArtFields[] = {
    {"Sel", offsetof(TExArt, Sel), FieldKind::Text, 3, "SEL", ReadAs::TextTrimmed},
    {"Artykul", offsetof(TExArt, Artykul), FieldKind::Text, 30, "ARTYKUL", ReadAs::TextTrimmed},
    {"Indeks", offsetof(TExArt, Indeks), FieldKind::Text, 12, "INDEKS", ReadAs::TextTrimmed},
    {"Ilosc", offsetof(TExArt, Ilosc), FieldKind::Double, 0, "ILOSC", ReadAs::Whole},
    {"CNetto1", offsetof(TExArt, CNetto1), FieldKind::Double, 0, "C_NETTO1", ReadAs::Number},
    {"CNetto2", offsetof(TExArt, CNetto2), FieldKind::Double, 0, "C_NETTO2", ReadAs::Number},
    {"CNetto3", offsetof(TExArt, CNetto3), FieldKind::Double, 0, "C_NETTO3", ReadAs::Number},
    {"CNetto4", offsetof(TExArt, CNetto4), FieldKind::Double, 0, "C_NETTO4", ReadAs::Number},
    {"CNetto5", offsetof(TExArt, CNetto5), FieldKind::Double, 0, "C_NETTO5", ReadAs::Number},
    {"CNetto6", offsetof(TExArt, CNetto6), FieldKind::Double, 0, "C_NETTO6", ReadAs::Number},
    {"CBrutto1", offsetof(TExArt, CBrutto1), FieldKind::Double, 0, "C_BRUTTO1", ReadAs::Number},
    {"CBrutto2", offsetof(TExArt, CBrutto2), FieldKind::Double, 0, "C_BRUTTO2", ReadAs::Number},
    {"CBrutto3", offsetof(TExArt, CBrutto3), FieldKind::Double, 0, "C_BRUTTO3", ReadAs::Number},
    {"CBrutto4", offsetof(TExArt, CBrutto4), FieldKind::Double, 0, "C_BRUTTO4", ReadAs::Number},
    {"CBrutto5", offsetof(TExArt, CBrutto5), FieldKind::Double, 0, "C_BRUTTO5", ReadAs::Number},
    {"CBrutto6", offsetof(TExArt, CBrutto6), FieldKind::Double, 0, "C_BRUTTO6", ReadAs::Number},
    {"Vat", offsetof(TExArt, Vat), FieldKind::Text, 5, "VAT", ReadAs::TextTrimmed},
    {"Uwagi", offsetof(TExArt, Uwagi), FieldKind::Text, 20, "UWAGI", ReadAs::TextTrimmed},
    {"Opk", offsetof(TExArt, Opk), FieldKind::Double, 0, "OPK", ReadAs::Number},
    {"Kreski", offsetof(TExArt, Kreski), FieldKind::Text, 13, "KRESKI", ReadAs::TextTrimmed},
    {"Sww", offsetof(TExArt, Sww), FieldKind::Text, 15, "SWW", ReadAs::TextTrimmed},
    {"CenaZakup", offsetof(TExArt, CenaZakup), FieldKind::Double, 0, "CENA_ZAKUP", ReadAs::Number},
    {"Kont", offsetof(TExArt, Kont), FieldKind::Double, 0, "KONT", ReadAs::Number},
    {"Waga", offsetof(TExArt, Waga), FieldKind::Double, 0, "WAGA", ReadAs::Number},
    {"Stanmin", offsetof(TExArt, Stanmin), FieldKind::Double, 0, "STANMIN", ReadAs::Number},
    {"Rezerwacja", offsetof(TExArt, Rezerwacja), FieldKind::Double, 0, "REZERWACJA",
     ReadAs::Number},
    {"Dzieln", offsetof(TExArt, Dzieln), FieldKind::Double, 0, "DZIELN", ReadAs::Number},
    {"IndPowiaz", offsetof(TExArt, IndPowiaz), FieldKind::Text, 12, "IND_POWIAZ",
     ReadAs::TextTrimmed},
    {"Pkwiu", offsetof(TExArt, Pkwiu), FieldKind::Text, 15, "PKWIU", ReadAs::TextTrimmed},
    {"DataSpr", offsetof(TExArt, DataSpr), FieldKind::Date, 0, "DATA_SPR", ReadAs::DateText},
    {"Jm", offsetof(TExArt, Jm), FieldKind::Text, 3, "JM", ReadAs::TextTrimmed},
    {"Logo", offsetof(TExArt, Logo), FieldKind::Text, 10, "LOGO", ReadAs::TextTrimmed},
    {"Id", offsetof(TExArt, Id), FieldKind::Int32, 0, "ID", ReadAs::Whole},
    {"DataZak", offsetof(TExArt, DataZak), FieldKind::Date, 0, "DATA_ZAK", ReadAs::DateText},
    {"Typ", offsetof(TExArt, Typ), FieldKind::Text, 1, "TYP", ReadAs::TextTrimmed},
    {"PrmWart", offsetof(TExArt, PrmWart), FieldKind::Double, 0, "PRM_WART", ReadAs::Number},
    {"PrmTyp", offsetof(TExArt, PrmTyp), FieldKind::Int32, 0, "PRM_TYP", ReadAs::Whole},
    {"PrmOgolne", offsetof(TExArt, PrmOgolne), FieldKind::Int32, 0, "PRM_OGOLNE", ReadAs::Whole},
    {"CenaMin", offsetof(TExArt, CenaMin), FieldKind::Double, 0, "CENA_MIN", ReadAs::Number},
    {"DataAkt", offsetof(TExArt, DataAkt), FieldKind::Date, 0, "DATA_AKT", ReadAs::DateText},
    {"Kto", offsetof(TExArt, Kto), FieldKind::Int32, 0, "KTO", ReadAs::Whole},
    {"UpdId", offsetof(TExArt, UpdId), FieldKind::Int32, 0, "UPD_ID", ReadAs::Whole},
    {"Lokal", offsetof(TExArt, Lokal), FieldKind::Text, 15, "LOKAL", ReadAs::TextTrimmed},
    {"Status", offsetof(TExArt, Status), FieldKind::Text, 10, "STATUS", ReadAs::TextTrimmed},
    {"ZapasDni", offsetof(TExArt, ZapasDni), FieldKind::Int32, 0, "ZAPAS_DNI", ReadAs::Whole},
    {"NaZamow", offsetof(TExArt, NaZamow), FieldKind::Text, 1, "NA_ZAMOW", ReadAs::TextTrimmed},
    {"Objetosc", offsetof(TExArt, Objetosc), FieldKind::Double, 0, "OBJETOSC", ReadAs::Number},
    {"Producent", offsetof(TExArt, Producent), FieldKind::Text, 10, "PRODUCENT",
     ReadAs::TextTrimmed},
    {"TermWazn", offsetof(TExArt, TermWazn), FieldKind::Date, 0, "TERM_WAZN", ReadAs::DateText},
    {"TermDni", offsetof(TExArt, TermDni), FieldKind::Int32, 0, "TERMDNI", ReadAs::Whole},
    {"Jm2", offsetof(TExArt, Jm2), FieldKind::Text, 3, "JM2", ReadAs::TextTrimmed},
    {"Ukryj", offsetof(TExArt, Ukryj), FieldKind::Text, 1, "UKRYJ", ReadAs::TextTrimmed},
    {"B2b", offsetof(TExArt, B2b), FieldKind::Text, 1, "B2B", ReadAs::TextTrimmed},
    {"MarzaMin", offsetof(TExArt, MarzaMin), FieldKind::Double, 0, "MARZA_MIN", ReadAs::Number},
    {"Koncesja", offsetof(TExArt, Koncesja), FieldKind::Text, 10, "KONCESJA", ReadAs::TextTrimmed},
    {"Mobil", offsetof(TExArt, Mobil), FieldKind::Text, 1, "MOBIL", ReadAs::TextTrimmed},
    {"KsgTyp", offsetof(TExArt, KsgTyp), FieldKind::Text, 10, "KSG_TYP", ReadAs::TextTrimmed},
};

// TExOew, the header of classes D and E, read by LoadOew from mat_oew. Three fields steer the rest
// of that load. Kon is the id LoadKon looks up in mat_odb, and trimmed Dokument names the document
// in not-found messages. Dzb, trimmed to one character, selects the collective position query when
// it equals "T". Dotyczy is the one field here read with ReadAs::Text, so trailing blanks in its
// column stay in the record. Zdepozyt reads the column ZDEPOZYTU.
const FieldDef kExOewFields[] = {
    {"Dokument", offsetof(TExOew, Dokument), FieldKind::Text, 10, "DOKUMENT", ReadAs::TextTrimmed},
    {"Data", offsetof(TExOew, Data), FieldKind::Date, 0, "DATA", ReadAs::DateText},
    {"Kon", offsetof(TExOew, Kon), FieldKind::Int32, 0, "KON", ReadAs::Whole},
    {"DataSpr", offsetof(TExOew, DataSpr), FieldKind::Date, 0, "DATA_SPR", ReadAs::DateText},
    {"Termin", offsetof(TExOew, Termin), FieldKind::Date, 0, "TERMIN", ReadAs::DateText},
    {"Sposob", offsetof(TExOew, Sposob), FieldKind::Text, 15, "SPOSOB", ReadAs::TextTrimmed},
    {"Uwagi", offsetof(TExOew, Uwagi), FieldKind::Text, 30, "UWAGI", ReadAs::TextTrimmed},
    {"Zamowienie", offsetof(TExOew, Zamowienie), FieldKind::Text, 10, "ZAMOWIENIE",
     ReadAs::TextTrimmed},
    {"Rozl", offsetof(TExOew, Rozl), FieldKind::Text, 1, "ROZL", ReadAs::TextTrimmed},
    {"Kto", offsetof(TExOew, Kto), FieldKind::Int32, 0, "KTO", ReadAs::Whole},
    {"Dotyczy", offsetof(TExOew, Dotyczy), FieldKind::Text, 10, "DOTYCZY", ReadAs::Text},
    {"Akw", offsetof(TExOew, Akw), FieldKind::Int32, 0, "AKW", ReadAs::Whole},
    {"Ntbr", offsetof(TExOew, Ntbr), FieldKind::Text, 1, "NTBR", ReadAs::TextTrimmed},
    {"Typ", offsetof(TExOew, Typ), FieldKind::Text, 2, "TYP", ReadAs::TextTrimmed},
    {"Sel", offsetof(TExOew, Sel), FieldKind::Text, 3, "SEL", ReadAs::TextTrimmed},
    {"Winien", offsetof(TExOew, Winien), FieldKind::Double, 0, "WINIEN", ReadAs::Number},
    {"Ma", offsetof(TExOew, Ma), FieldKind::Double, 0, "MA", ReadAs::Number},
    {"Winien2", offsetof(TExOew, Winien2), FieldKind::Double, 0, "WINIEN2", ReadAs::Number},
    {"Ma2", offsetof(TExOew, Ma2), FieldKind::Double, 0, "MA2", ReadAs::Number},
    {"Fisk", offsetof(TExOew, Fisk), FieldKind::Text, 1, "FISK", ReadAs::TextTrimmed},
    {"Dzb", offsetof(TExOew, Dzb), FieldKind::Text, 1, "DZB", ReadAs::TextTrimmed},
    {"DokZewn", offsetof(TExOew, DokZewn), FieldKind::Text, 20, "DOK_ZEWN", ReadAs::TextTrimmed},
    {"Potw", offsetof(TExOew, Potw), FieldKind::Text, 1, "POTW", ReadAs::TextTrimmed},
    {"Odbiera", offsetof(TExOew, Odbiera), FieldKind::Text, 35, "ODBIERA", ReadAs::TextTrimmed},
    {"Fixed", offsetof(TExOew, Fixed), FieldKind::Text, 1, "FIXED", ReadAs::TextTrimmed},
    {"Waluta", offsetof(TExOew, Waluta), FieldKind::Text, 3, "WALUTA", ReadAs::TextTrimmed},
    {"Kurs", offsetof(TExOew, Kurs), FieldKind::Double, 0, "KURS", ReadAs::Number},
    {"Druk", offsetof(TExOew, Druk), FieldKind::Int32, 0, "DRUK", ReadAs::Whole},
    {"Transport", offsetof(TExOew, Transport), FieldKind::Text, 10, "TRANSPORT",
     ReadAs::TextTrimmed},
    {"Problem", offsetof(TExOew, Problem), FieldKind::Int32, 0, "PROBLEM", ReadAs::Whole},
    {"KasaID", offsetof(TExOew, KasaID), FieldKind::Text, 2, "KASAID", ReadAs::TextTrimmed},
    {"Weryf", offsetof(TExOew, Weryf), FieldKind::Text, 1, "WERYF", ReadAs::TextTrimmed},
    {"DataFra", offsetof(TExOew, DataFra), FieldKind::Date, 0, "DATA_FRA", ReadAs::DateText},
    {"Zdepozyt", offsetof(TExOew, Zdepozyt), FieldKind::Double, 0, "ZDEPOZYTU", ReadAs::Number},
};

// TExRoz, one for each position of a class D or E document, read from the rows of either
// kGroupedRoz or kCollectiveRoz. Its column names match the grouped statement's aliases
// (CEN_BRUTTO, LP_, NAMINUS), so one table serves both statements. In the grouped case Ilosc holds
// the sum over the article's rows and the other fields hold their max. Poz is the article id that
// LoadPositions hands to LoadArt. Dokument is a 10-byte text, so LoadPositions names it through
// the template Symbol.
const FieldDef kExRozFields[] = {
    {"Id", offsetof(TExRoz, Id), FieldKind::Int32, 0, "ID", ReadAs::Whole},
    {"Poz", offsetof(TExRoz, Poz), FieldKind::Int32, 0, "POZ", ReadAs::Whole},
    {"Pozp", offsetof(TExRoz, Pozp), FieldKind::Int32, 0, "POZP", ReadAs::Whole},
    {"Sel", offsetof(TExRoz, Sel), FieldKind::Text, 3, "SEL", ReadAs::TextTrimmed},
    {"CenaNetto", offsetof(TExRoz, CenaNetto), FieldKind::Double, 0, "CENA_NETTO", ReadAs::Number},
    {"CenaBrutto", offsetof(TExRoz, CenaBrutto), FieldKind::Double, 0, "CEN_BRUTTO",
     ReadAs::Number},
    {"Data", offsetof(TExRoz, Data), FieldKind::Date, 0, "DATA", ReadAs::DateText},
    {"Kon", offsetof(TExRoz, Kon), FieldKind::Int32, 0, "KON", ReadAs::Whole},
    {"Ilosc", offsetof(TExRoz, Ilosc), FieldKind::Double, 0, "ILOSC", ReadAs::Number},
    {"Dokument", offsetof(TExRoz, Dokument), FieldKind::Text, 10, "DOKUMENT", ReadAs::TextTrimmed},
    {"Vat", offsetof(TExRoz, Vat), FieldKind::Text, 5, "VAT", ReadAs::TextTrimmed},
    {"Klasa", offsetof(TExRoz, Klasa), FieldKind::Text, 1, "KLASA", ReadAs::TextTrimmed},
    {"Akw", offsetof(TExRoz, Akw), FieldKind::Int32, 0, "AKW", ReadAs::Whole},
    {"CenaEwid", offsetof(TExRoz, CenaEwid), FieldKind::Double, 0, "CENA_EWID", ReadAs::Number},
    {"CenaEwidBr", offsetof(TExRoz, CenaEwidBr), FieldKind::Double, 0, "CENA_EWIDBR",
     ReadAs::Number},
    {"Sgn", offsetof(TExRoz, Sgn), FieldKind::Text, 1, "SGN", ReadAs::TextTrimmed},
    {"Dzb", offsetof(TExRoz, Dzb), FieldKind::Text, 1, "DZB", ReadAs::TextTrimmed},
    {"Lp", offsetof(TExRoz, Lp), FieldKind::Int32, 0, "LP_", ReadAs::Whole},
    {"Wydal", offsetof(TExRoz, Wydal), FieldKind::Int32, 0, "WYDAL", ReadAs::Whole},
    {"Kompensata", offsetof(TExRoz, Kompensata), FieldKind::Double, 0, "KOMPENSATA",
     ReadAs::Number},
    {"Namins", offsetof(TExRoz, Namins), FieldKind::Text, 1, "NAMINUS", ReadAs::TextTrimmed},
    {"Odchylenie", offsetof(TExRoz, Odchylenie), FieldKind::Double, 0, "ODCHYLENIE",
     ReadAs::Number},
    {"Deal", offsetof(TExRoz, Deal), FieldKind::Text, 1, "DEAL", ReadAs::TextTrimmed},
};

// TExDza, the class L header read by LoadDza from mat_dza. Its Kon is looked up by LoadKonEx in
// mat_dos rather than mat_odb. Status is stored as a double and read as a number, as in TExOfe. No
// field here is String kind, and LoadDza reads this header without the document storage.
const FieldDef kExDzaFields[] = {
    {"Dokument", offsetof(TExDza, Dokument), FieldKind::Text, 10, "DOKUMENT", ReadAs::TextTrimmed},
    {"Data", offsetof(TExDza, Data), FieldKind::Date, 0, "DATA", ReadAs::DateText},
    {"Kon", offsetof(TExDza, Kon), FieldKind::Int32, 0, "KON", ReadAs::Whole},
    {"Winien", offsetof(TExDza, Winien), FieldKind::Double, 0, "WINIEN", ReadAs::Number},
    {"Ma", offsetof(TExDza, Ma), FieldKind::Double, 0, "MA", ReadAs::Number},
    {"DataDst", offsetof(TExDza, DataDst), FieldKind::Date, 0, "DATA_DST", ReadAs::DateText},
    {"Termin", offsetof(TExDza, Termin), FieldKind::Date, 0, "TERMIN", ReadAs::DateText},
    {"Sposob", offsetof(TExDza, Sposob), FieldKind::Text, 15, "SPOSOB", ReadAs::TextTrimmed},
    {"Uwagi", offsetof(TExDza, Uwagi), FieldKind::Text, 30, "UWAGI", ReadAs::TextTrimmed},
    {"DokZewn", offsetof(TExDza, DokZewn), FieldKind::Text, 15, "DOK_ZEWN", ReadAs::TextTrimmed},
    {"Status", offsetof(TExDza, Status), FieldKind::Double, 0, "STATUS", ReadAs::Number},
    {"Kto", offsetof(TExDza, Kto), FieldKind::Int32, 0, "KTO", ReadAs::Whole},
    {"Typ", offsetof(TExDza, Typ), FieldKind::Text, 2, "TYP", ReadAs::TextTrimmed},
    {"Sel", offsetof(TExDza, Sel), FieldKind::Text, 3, "SEL", ReadAs::TextTrimmed},
    {"Potw", offsetof(TExDza, Potw), FieldKind::Text, 1, "POTW", ReadAs::TextTrimmed},
    {"Nadano", offsetof(TExDza, Nadano), FieldKind::Text, 1, "NADANO", ReadAs::TextTrimmed},
};

// TExDzp, one for each position row of mat_dzp. Five fields (VAT, Dokument, Sel, Klasa, Opis) are
// String kind with capacity 0: the record holds a const char* rather than a buffer, and FieldText
// reads each back as a pointer. LoadPositions passes the document storage to ReadRecord for these
// rows. Because Dokument is a pointer here, LoadPositions names the document through the const
// char* overload of Symbol. Dokument, Sel and Klasa are read with ReadAs::Text and keep their
// blanks; VAT and Opis are trimmed.
const FieldDef kExDzpFields[] = {
    {"Id", offsetof(TExDzp, Id), FieldKind::Int32, 0, "ID", ReadAs::Whole},
    {"Poz", offsetof(TExDzp, Poz), FieldKind::Int32, 0, "POZ", ReadAs::Whole},
    {"Ilosc", offsetof(TExDzp, Ilosc), FieldKind::Double, 0, "ILOSC", ReadAs::Number},
    {"CenaZakup", offsetof(TExDzp, CenaZakup), FieldKind::Double, 0, "CENA_ZAKUP", ReadAs::Number},
    {"CenaEwid", offsetof(TExDzp, CenaEwid), FieldKind::Double, 0, "CENA_EWID", ReadAs::Number},
    {"VAT", offsetof(TExDzp, VAT), FieldKind::String, 0, "VAT", ReadAs::TextTrimmed},
    {"Kon", offsetof(TExDzp, Kon), FieldKind::Int32, 0, "KON", ReadAs::Whole},
    {"Data", offsetof(TExDzp, Data), FieldKind::Date, 0, "DATA", ReadAs::DateText},
    {"Dokument", offsetof(TExDzp, Dokument), FieldKind::String, 0, "DOKUMENT", ReadAs::Text},
    {"Sel", offsetof(TExDzp, Sel), FieldKind::String, 0, "SEL", ReadAs::Text},
    {"Odchylenie", offsetof(TExDzp, Odchylenie), FieldKind::Double, 0, "ODCHYLENIE",
     ReadAs::Number},
    {"Klasa", offsetof(TExDzp, Klasa), FieldKind::String, 0, "KLASA", ReadAs::Text},
    {"CenaEwidbr", offsetof(TExDzp, CenaEwidbr), FieldKind::Double, 0, "CENA_EWIDBR",
     ReadAs::Number},
    {"Opis", offsetof(TExDzp, Opis), FieldKind::String, 0, "OPIS", ReadAs::TextTrimmed},
};

// TExOfe, the class N header read by LoadOfe from mat_ofe. Sposob is its one String-kind field, a
// pointer where TExOew has a 15-byte buffer, and LoadOfe alone among the header loaders passes the
// document storage to ReadRecord. Kon goes to LoadKon and mat_odb. Typ, Sel, Potw and Waluta are
// read with ReadAs::Text and keep trailing blanks, while Dokument and Uwagi are trimmed.
const FieldDef kExOfeFields[] = {
    {"Dokument", offsetof(TExOfe, Dokument), FieldKind::Text, 10, "DOKUMENT", ReadAs::TextTrimmed},
    {"Data", offsetof(TExOfe, Data), FieldKind::Date, 0, "DATA", ReadAs::DateText},
    {"Kon", offsetof(TExOfe, Kon), FieldKind::Int32, 0, "KON", ReadAs::Whole},
    {"Winien", offsetof(TExOfe, Winien), FieldKind::Double, 0, "WINIEN", ReadAs::Number},
    {"Ma", offsetof(TExOfe, Ma), FieldKind::Double, 0, "MA", ReadAs::Number},
    {"DataDst", offsetof(TExOfe, DataDst), FieldKind::Date, 0, "DATA_DST", ReadAs::DateText},
    {"Termin", offsetof(TExOfe, Termin), FieldKind::Date, 0, "TERMIN", ReadAs::DateText},
    {"Sposob", offsetof(TExOfe, Sposob), FieldKind::String, 0, "SPOSOB", ReadAs::TextTrimmed},
    {"Uwagi", offsetof(TExOfe, Uwagi), FieldKind::Text, 30, "UWAGI", ReadAs::TextTrimmed},
    {"DokZewn", offsetof(TExOfe, DokZewn), FieldKind::Text, 15, "DOK_ZEWN", ReadAs::TextTrimmed},
    {"Status", offsetof(TExOfe, Status), FieldKind::Double, 0, "STATUS", ReadAs::Number},
    {"Kto", offsetof(TExOfe, Kto), FieldKind::Int32, 0, "KTO", ReadAs::Whole},
    {"Typ", offsetof(TExOfe, Typ), FieldKind::Text, 2, "TYP", ReadAs::Text},
    {"Sel", offsetof(TExOfe, Sel), FieldKind::Text, 3, "SEL", ReadAs::Text},
    {"Akw", offsetof(TExOfe, Akw), FieldKind::Int32, 0, "AKW", ReadAs::Whole},
    {"Potw", offsetof(TExOfe, Potw), FieldKind::Text, 1, "POTW", ReadAs::Text},
    {"Waluta", offsetof(TExOfe, Waluta), FieldKind::Text, 3, "WALUTA", ReadAs::Text},
    {"Kurs", offsetof(TExOfe, Kurs), FieldKind::Double, 0, "KURS", ReadAs::Number},
};

// TExOfp, one for each position row of mat_ofp, loaded by LoadPositions for class N. Poz is the
// article id passed to LoadArt. Dokument is a 10-byte text, so the template Symbol names it in
// messages.
const FieldDef kExOfpFields[] = {
    {"Id", offsetof(TExOfp, Id), FieldKind::Int32, 0, "ID", ReadAs::Whole},
    {"Poz", offsetof(TExOfp, Poz), FieldKind::Int32, 0, "POZ", ReadAs::Whole},
    {"Ilosc", offsetof(TExOfp, Ilosc), FieldKind::Double, 0, "ILOSC", ReadAs::Whole},
    {"CenaNetto", offsetof(TExOfp, CenaNetto), FieldKind::Double, 0, "CENA_NETTO", ReadAs::Number},
    {"Vat", offsetof(TExOfp, Vat), FieldKind::Text, 5, "VAT", ReadAs::TextTrimmed},
    {"Kon", offsetof(TExOfp, Kon), FieldKind::Int32, 0, "KON", ReadAs::Whole},
    {"Data", offsetof(TExOfp, Data), FieldKind::Date, 0, "DATA", ReadAs::DateText},
    {"Dokument", offsetof(TExOfp, Dokument), FieldKind::Text, 10, "DOKUMENT", ReadAs::TextTrimmed},
    {"Sel", offsetof(TExOfp, Sel), FieldKind::Text, 3, "SEL", ReadAs::TextTrimmed},
    {"CenaBrutto", offsetof(TExOfp, CenaBrutto), FieldKind::Double, 0, "CEN_BRUTTO",
     ReadAs::Number},
};

// Each RecordDef joins a type name, the record's size and its field table. The size is sizeof the
// SDK record, and every offset in the table has to fall inside it. These nine definitions are what
// LoadDokument and MasterData hand to ReadRecord.
const RecordDef kExKon{"TExKon", sizeof(TExKon), kExKonFields};
const RecordDef kExKonEx{"TExKonEx", sizeof(TExKonEx), kExKonExFields};
// The one definition here used for a record read once per position row rather than once per
// document or contractor.
const RecordDef kExArt{"TExArt", sizeof(TExArt), kExArtFields};
const RecordDef kExOew{"TExOew", sizeof(TExOew), kExOewFields};
// Used for the rows of both the grouped and the collective position statements of classes D and E.
const RecordDef kExRoz{"TExRoz", sizeof(TExRoz), kExRozFields};
const RecordDef kExDza{"TExDza", sizeof(TExDza), kExDzaFields};
// One of the two definitions with String-kind fields, alongside kExOfe; both are read with the
// document storage passed to ReadRecord.
const RecordDef kExDzp{"TExDzp", sizeof(TExDzp), kExDzpFields};
const RecordDef kExOfe{"TExOfe", sizeof(TExOfe), kExOfeFields};
const RecordDef kExOfp{"TExOfp", sizeof(TExOfp), kExOfpFields};

// Finds the field's bytes through FieldPtr and formats them by kind. The numeric and pointer cases
// copy the value out with memcpy, which does not need the field's address to be aligned for its
// type.
std::string FieldText(const FieldDef& field, const void* record) {
    const unsigned char* at = FieldPtr(record, field);
    switch (field.kind) {
        // Ids, counts and other Int32 fields read with ReadAs::Whole go through FormatDokInt.
        case FieldKind::Int32: {
            std::int32_t value;
            std::memcpy(&value, at, sizeof value);
            return FormatDokInt(value);
        }
        // Double and Date hold the same eight bytes; only the formatter differs, FormatDokNumber
        // here and FormatDokDate below.
        case FieldKind::Double: {
            double value;
            std::memcpy(&value, at, sizeof value);
            return FormatDokNumber(value);
        }
        case FieldKind::Date: {
            double value;
            std::memcpy(&value, at, sizeof value);
            return FormatDokDate(value);
        }
        // Reads within the fixed buffer's capacity, for example at most 10 bytes for a Logo, since
        // a Text field has no pointer to follow.
        case FieldKind::Text:
            return std::string(TextOf(at, field.capacity));
        // The record stores only the pointer, so StringOf is given that pointer rather than the
        // bytes at the field.
        case FieldKind::String: {
            const char* value;
            std::memcpy(&value, at, sizeof value);
            return std::string(StringOf(value));
        }
    }
    // Reached only for a kind outside the five enumerators, since every case returns; the result
    // is then empty.
    return {};
}

}  // namespace zz
