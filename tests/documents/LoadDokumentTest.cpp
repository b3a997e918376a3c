// Loading documents of every class from the real host database: the record
// against its rows, the sections left zero, grouping and collective documents,
// and every failure as one log line.
#include <cstddef>
#include <cstring>
#include <string>

#include "base/Encoding.h"
#include "base/Error.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "documents/DokKlasa.h"
#include "documents/DokKlasaLookup.h"
#include "documents/FieldKinds.h"
#include "documents/LoadDokument.h"
#include "documents/RecordLoad.h"
#include "tests/documents/DocumentsFixture.h"

namespace zz::testing_documents {
namespace {

class LoadDokumentTest : public DocumentsTest {
protected:
    // Loads and expects success with the two log lines of a good load.
    void Load(ExDok& dok, const std::string& symbol) {
        // ASSERT_TRUE here returns only from this helper, not from the calling test, so a failed
        // load still lets the caller run on and report its own expectations against an empty
        // record.
        ASSERT_TRUE(LoadDokument(dok, symbol, home_ + "exchange.dbf"));
        // A good load writes no line of the error kind; the start and success lines it does write
        // are checked only in the first test.
        EXPECT_TRUE(ErrorLines().empty());
    }
    // Each position's Poz holds the id of its article, so the nested Art record must equal the
    // mat_art row of that id, field by field as the kExArt table lists them.
    void ExpectArticle(const TExArt& art, int id) {
        ExpectRecordMatchesRow(kExArt, &art, "mat_art", "id=" + std::to_string(id));
    }
};

// Byte ranges of a TExDok that belong to the sections of other classes.
struct Range {
    std::size_t offset;
    std::size_t size;
};
// The spans are cut by offsetof, so they follow the member order of TExDok: Oew and everything up
// to Dza, then Dza up to Ofe, then Ofe to the end of the record including any tail padding.
constexpr Range kOewRoz{offsetof(TExDok, Oew), offsetof(TExDok, Dza) - offsetof(TExDok, Oew)};
constexpr Range kDzaDzp{offsetof(TExDok, Dza), offsetof(TExDok, Ofe) - offsetof(TExDok, Dza)};
constexpr Range kOfeOfp{offsetof(TExDok, Ofe), sizeof(TExDok) - offsetof(TExDok, Ofe)};

// The bytes are compared raw, so padding inside the span must be zero as well; `what` names the
// span in the failure message.
void ExpectZero(const TExDok& rec, Range range, const char* what) {
    EXPECT_TRUE(AllZero(reinterpret_cast<const unsigned char*>(&rec) + range.offset, range.size))
        << what;
}

// Class D is code 1, as the letter table "DELN" in the records test maps it; this test checks
// header, customer and positions against their rows and the other classes' sections against zero.
TEST_F(LoadDokumentTest, ClassDHeaderCustomerAndGroupedPositionsMatchTheirRows) {
    ExDok dok;
    Load(dok, "WZ 1/2026");
    const TExDok& rec = dok.Rec();
    EXPECT_EQ(1, rec.DokKlasa);
    EXPECT_EQ(0, rec.BtoN);
    // The padding bytes must be zero too, since copies and comparisons of the record see them.
    EXPECT_TRUE(AllZero(rec.Pad1, sizeof rec.Pad1));

    // ExpectRecordMatchesRow reads the row chosen by the where clause and compares every field of
    // the kExOew table with the record at the given address.
    ExpectRecordMatchesRow(kExOew, &rec.Oew, "mat_oew", "dokument='WZ 1/2026'");
    // The customer is a record nested inside the header, filled from mat_odb by the header's
    // contractor id.
    ExpectRecordMatchesRow(kExKon, &rec.Oew.Odbiorca, "mat_odb", "id=1");
    // Polish letters arrive as their Windows-1250 bytes: Ż is 0xAF, „ 0x84.
    EXPECT_EQ(std::string("\xAF"
                          "URAWIK"),
              TextOf(rec.Oew.Odbiorca.Logo));
    EXPECT_TRUE(TextOf(rec.Oew.Odbiorca.Nazwa)
                    .starts_with("Sklep \x84\xAF"
                                 "urawik\x94"));
    EXPECT_EQ(14, rec.Oew.Odbiorca.Termin);
    EXPECT_EQ(5.5, rec.Oew.Odbiorca.Rabat);
    EXPECT_EQ(Days(2026, 1, 7), rec.Oew.Data);
    EXPECT_EQ(0.0, rec.Oew.DataFra);                   // NULL date
    EXPECT_EQ("WZ        ", TextOf(rec.Oew.Dotyczy));  // read untrimmed

    // Rows 1 and 3 share article 101: one position with the summed quantity.
    const auto roz = ArrayOf(rec.Roz);
    ASSERT_EQ(2u, roz.size());
    for (const TExRoz& position : roz) {
        // Each failure inside the loop then carries the position's article id.
        SCOPED_TRACE(position.Poz);
        ExpectArticle(position.Art, position.Poz);
        EXPECT_EQ("WZ 1/2026", TextOf(position.Dokument));
        // The grouped position has no single row to compare with, so its summed and maximal values
        // are checked one by one; the other position matches row 2 exactly.
        if (position.Poz == 101) {
            // 12.0 is the sum of the quantities of rows 1 and 3.
            EXPECT_EQ(12.0, position.Ilosc);
            EXPECT_EQ(3, position.Id);            // max(ID)
            EXPECT_EQ(2.0, position.CenaEwidBr);  // max over a NULL and 2.00
        } else {
            ExpectRecordMatchesRow(kExRoz, &position, "mat_roz", "id=2");
        }
    }
    // The loader does not promise an order for grouped positions, so the position of article 101
    // is picked by Poz rather than by index.
    const TExRoz& flour = roz[0].Poz == 101 ? roz[0] : roz[1];
    EXPECT_EQ(std::string("M\xB9ka pszenna typ 450 1kg"), TextOf(flour.Art.Artykul));
    // A class D load fills only Oew and Roz; the other sections must stay all zero.
    ExpectZero(rec, kDzaDzp, "Dza, Dzp");
    ExpectZero(rec, kOfeOfp, "Ofe, Ofp");

    const auto log = Log();
    ASSERT_FALSE(log.empty());
    // The first log line is the start of the load, kind 'L', with the symbol in brackets.
    EXPECT_EQ('L', log.front().kind);
    EXPECT_EQ("Ładowanie dokumentu o symbolu=[WZ 1/2026]", log.front().text);
    // Counting instead of finding makes a doubled success line fail as well as a missing one; each
    // matching line adds a bool, that is 1.
    int successes = 0;
    for (const LogLine& line : log) {
        successes +=
            line.kind == 'S' && line.text == "Dokument o symbolu=[WZ 1/2026] załadowany poprawnie";
    }
    EXPECT_EQ(1, successes);
}

// Class E is code 2 and shares the Oew and Roz sections with class D.
TEST_F(LoadDokumentTest, ClassEKeepsItsClassAndBtoN) {
    ExDok dok;
    Load(dok, "FV 7/2026");
    const TExDok& rec = dok.Rec();
    EXPECT_EQ(2, rec.DokKlasa);
    EXPECT_EQ(1, rec.BtoN);  // ATRYBUT " KTW "
    ExpectRecordMatchesRow(kExOew, &rec.Oew, "mat_oew", "dokument='FV 7/2026'");
    ExpectRecordMatchesRow(kExKon, &rec.Oew.Odbiorca, "mat_odb", "id=2");
    // A NULL discount reads as 0.0 without a conversion error.
    EXPECT_EQ(0.0, rec.Oew.Odbiorca.Rabat);  // NULL
    const auto roz = ArrayOf(rec.Roz);
    ASSERT_EQ(2u, roz.size());
    for (const TExRoz& position : roz) {
        // These positions are matched by their own Id, each against exactly one row of mat_roz.
        ExpectRecordMatchesRow(kExRoz, &position, "mat_roz", "id=" + std::to_string(position.Id));
        ExpectArticle(position.Art, position.Poz);
    }
    ExpectZero(rec, kDzaDzp, "Dza, Dzp");
    ExpectZero(rec, kOfeOfp, "Ofe, Ofp");
}

// Class L is code 3: its header and supplier go to Dza, its positions to Dzp, and Oew with Roz
// stay zero.
TEST_F(LoadDokumentTest, ClassLFillsDzaWithSupplierAndDzpWithStrings) {
    ExDok dok;
    Load(dok, "ZD 3/2026");
    const TExDok& rec = dok.Rec();
    EXPECT_EQ(3, rec.DokKlasa);
    EXPECT_EQ(0, rec.BtoN);
    ExpectRecordMatchesRow(kExDza, &rec.Dza, "mat_dza", "dokument='ZD 3/2026'");
    // The supplier comes from mat_dos into the wider kExKonEx record, which has fields such as
    // CrmStatus that a customer lacks.
    ExpectRecordMatchesRow(kExKonEx, &rec.Dza.Dostawca, "mat_dos", "id=1");
    EXPECT_EQ("AKTYWNY", TextOf(rec.Dza.Dostawca.CrmStatus));

    const auto dzp = ArrayOf(rec.Dzp);
    ASSERT_EQ(2u, dzp.size());
    for (const TExDzp& position : dzp) {
        ExpectRecordMatchesRow(kExDzp, &position, "mat_dzp", "id=" + std::to_string(position.Id));
        ExpectArticle(position.Art, position.Poz);
        // Dokument is a counted heap string here, read with StringOf, unlike the fixed text fields
        // read with TextOf; the CHAR(10) column's padding blank is kept.
        EXPECT_EQ("ZD 3/2026 ", StringOf(position.Dokument));  // CHAR(10), blank kept
    }
    EXPECT_EQ(std::string("M\xB9ka w workach po 25 kg"), StringOf(dzp[0].Opis));
    // A NULL text becomes a null pointer, as DokStorage::NewString gives for an empty text.
    EXPECT_EQ(nullptr, dzp[1].Opis);  // NULL
    ExpectZero(rec, kOewRoz, "Oew, Roz");
    ExpectZero(rec, kOfeOfp, "Ofe, Ofp");
}

// Class N is code 4: header and customer go to Ofe, positions to Ofp.
TEST_F(LoadDokumentTest, ClassNFillsOfeWithCustomerAndOfp) {
    ExDok dok;
    Load(dok, "OF 4/2026");
    const TExDok& rec = dok.Rec();
    EXPECT_EQ(4, rec.DokKlasa);
    ExpectRecordMatchesRow(kExOfe, &rec.Ofe, "mat_ofe", "dokument='OF 4/2026'");
    ExpectRecordMatchesRow(kExKon, &rec.Ofe.Odbiorca, "mat_odb", "id=2");
    // Sposob is a heap string in Windows-1250, like every text read from the host.
    EXPECT_EQ(std::string("got\xF3wka"), StringOf(rec.Ofe.Sposob));
    const auto ofp = ArrayOf(rec.Ofp);
    ASSERT_EQ(2u, ofp.size());
    for (const TExOfp& position : ofp) {
        ExpectRecordMatchesRow(kExOfp, &position, "mat_ofp", "id=" + std::to_string(position.Id));
        ExpectArticle(position.Art, position.Poz);
    }
    // The first offer position has a whole quantity, read unchanged.
    EXPECT_EQ(10.0, ofp[0].Ilosc);
    EXPECT_EQ(8.0, ofp[1].Ilosc);  // 7.5 read as a whole number
    ExpectZero(rec, kOewRoz, "Oew, Roz");
    ExpectZero(rec, kDzaDzp, "Dza, Dzp");
}

TEST_F(LoadDokumentTest, BlankDateColumnIsTheZeroDate) {
    // The host writes "no date" as an empty text, which a CHAR(8) column pads to blanks.
    db_->Exec(
        "insert into mat_oew (dokument, data, termin, kon, dzb) "
        "values ('WZ 8/2026', '', '20260301', 1, 'N')");
    ExDok dok;
    Load(dok, "WZ 8/2026");
    // A date column of blanks reads as the zero date without an error, unlike the texts of a wrong
    // length in the failure cases below.
    EXPECT_EQ(0.0, dok.Rec().Oew.Data);
    // The other date of the same row is parsed normally, so the blank case is handled per column.
    EXPECT_EQ(Days(2026, 3, 1), dok.Rec().Oew.Termin);
}

// A collective header gathers its positions through mat_dzb, including rows filed under other
// documents, and these are not grouped by article.
TEST_F(LoadDokumentTest, CollectiveDocumentTakesItsPositionsThroughMatDzb) {
    ExDok dok;
    Load(dok, "WZ 2/2026");
    const auto roz = ArrayOf(dok.Rec().Roz);
    ASSERT_EQ(2u, roz.size());
    // Summing the ids checks which rows came without relying on their order: rows 6 and 1 give 7.
    int ids = 0;
    for (const TExRoz& position : roz) {
        ExpectRecordMatchesRow(kExRoz, &position, "mat_roz", "id=" + std::to_string(position.Id));
        ids += position.Id;
    }
    EXPECT_EQ(7, ids);  // rows 6 and 1, ungrouped, row 1 from another document
}

// One header of each position-bearing class with no rows at all; each must still load and count as
// a success.
TEST_F(LoadDokumentTest, DocumentsWithoutPositionsLoadWithEmptyArrays) {
    db_->Exec("insert into mat_oew (dokument, kon, dzb) values ('WZ 9/2026', 1, 'N')");
    db_->Exec("insert into mat_dza (dokument, kon) values ('ZD 9/2026', 1)");
    db_->Exec("insert into mat_ofe (dokument, kon) values ('OF 9/2026', 2)");
    for (const char* symbol : {"WZ 9/2026", "ZD 9/2026", "OF 9/2026"}) {
        SCOPED_TRACE(symbol);
        ExDok dok;
        Load(dok, symbol);
        // A class's missing positions and the other classes' untouched arrays are all null
        // pointers, never arrays of length zero.
        EXPECT_EQ(nullptr, dok.Rec().Roz);
        EXPECT_EQ(nullptr, dok.Rec().Dzp);
        EXPECT_EQ(nullptr, dok.Rec().Ofp);
    }
}

TEST_F(LoadDokumentTest, NullsAndOverlongTextsAreReadSafely) {
    // A customer whose name has 60 characters and whose other columns are NULL,
    // a header of only its key columns, an article of only its id.
    const std::string name60 = "Żółta Łąka " + std::string(49, 'x');
    db_->Exec("insert into mat_odb (id, nazwa) values (3, '" + name60 + "')");
    db_->Exec("insert into mat_art (id) values (105)");
    db_->Exec("insert into mat_oew (dokument, kon) values ('WZ 8/2026', 3)");
    db_->Exec("insert into mat_roz (id, poz, dokument) values (20, 105, 'WZ 8/2026')");
    ExDok dok;
    Load(dok, "WZ 8/2026");
    const TExDok& rec = dok.Rec();
    // "Żółta Łąka " is 11 characters and the x's make 60; in Windows-1250 each is one byte, and
    // the field keeps the first 50 of those bytes, so the cut falls on characters, not on UTF-8
    // bytes.
    EXPECT_EQ(ToCp1250(name60).substr(0, 50), TextOf(rec.Oew.Odbiorca.Nazwa));
    ExpectRecordMatchesRow(kExOew, &rec.Oew, "mat_oew", "dokument='WZ 8/2026'");
    ExpectRecordMatchesRow(kExKon, &rec.Oew.Odbiorca, "mat_odb", "id=3");
    // The single position matches its article although the mat_art row has only an id.
    ASSERT_EQ(1u, ArrayOf(rec.Roz).size());
    ExpectArticle(rec.Roz[0].Art, 105);
    // A NULL quantity reads as 0.0.
    EXPECT_EQ(0.0, rec.Roz[0].Ilosc);
}

TEST_F(LoadDokumentTest, SymbolIsLookedUpAsPassedWithItsBlanks) {
    ExDok dok;
    // The symbol goes into the query and the log with its trailing blank, and the document with
    // its two positions is still found.
    ASSERT_TRUE(LoadDokument(dok, "WZ 1/2026 ", home_ + "x.dbf"));
    EXPECT_EQ("Ładowanie dokumentu o symbolu=[WZ 1/2026 ]", Log().front().text);
    EXPECT_EQ(2u, ArrayOf(dok.Rec().Roz).size());
    // A leading blank belongs to the type: " W" has no class.
    EXPECT_FALSE(LoadDokument(dok, " WZ 1/2026", home_ + "x.dbf"));
}

TEST_F(LoadDokumentTest, EveryFailureLogsOneLineAndReturnsFalse) {
    // A date column of variable width shows the text of a wrong length as it
    // is; a CHAR(8) one pads it to eight characters.
    db_->Exec("alter table mat_oew alter data type varchar(10)");
    // Types XX and QQ give no class (two letters in KLASA, no mat_typ row), XY and XZ give a
    // letter that is not one of DELN; the other rows point at missing contractors or articles or
    // carry unreadable dates.
    db_->ExecScript(
        "insert into mat_typ (typ, klasa, atrybut) values ('XX', 'DE', '');\n"
        "insert into mat_typ (typ, klasa, atrybut) values ('XY', 'd', '');\n"
        "insert into mat_typ (typ, klasa, atrybut) values ('XZ', 'Q', '');\n"
        "insert into mat_oew (dokument, kon) values ('WZ 5/2026', 999);\n"
        "insert into mat_oew (dokument, kon) values ('WZ 6/2026', 1);\n"
        "insert into mat_roz (id, poz, dokument) values (30, 999, 'WZ 6/2026');\n"
        "insert into mat_oew (dokument, kon, data) values ('WZ 7/2026', 1, '2026011');\n"
        "insert into mat_dza (dokument, kon, data) values ('ZD 7/2026', 1, '20260230');\n"
        "insert into mat_dza (dokument, kon, data) values ('ZD 5/2026', 1, '2026011');\n"
        "insert into mat_oew (dokument, kon, data) values ('WZ 3/2026', 1, '202601071');\n"
        "insert into mat_dza (dokument, kon) values ('ZD 8/2026', 999);\n"
        "insert into mat_ofe (dokument, kon) values ('OF 8/2026', 2);\n"
        "insert into mat_ofp (id, poz, dokument) values (30, 999, 'OF 8/2026');\n"
        "insert into mat_dzp (id, poz, dokument) values (30, 101, 'ZD 6/2026');\n"
        "insert into mat_dza (dokument, kon) values ('ZD 6/2026', 1);\n"
        "update mat_art set data_spr = 'abcdefgh' where id = 101;\n");
    const struct {
        const char* symbol;
        // A message that ends with ": " is followed by a detail that is not fixed, so only the
        // start is compared and some text must follow it.
        std::string message;  // whole message, or its start when it ends with ": "
    } cases[] = {
        {"WZ 404", "Nie znaleziono dokumentu o symbolu=[WZ 404]"},
        {"OF 404", "Nie znaleziono dokumentu o symbolu=[OF 404]"},
        {"WZ 5/2026", "Nie znaleziono kontrahenta o ID=[999] dla dokumentu o symbolu=[WZ 5/2026]"},
        {"ZD 8/2026", "Nie znaleziono kontrahenta o ID=[999] dla dokumentu o symbolu=[ZD 8/2026]"},
        {"WZ 6/2026", "Nie znaleziono artykułu o ID=[999] na dokumencie o symbolu=[WZ 6/2026]"},
        {"OF 8/2026", "Nie znaleziono artykułu o ID=[999] na dokumencie o symbolu=[OF 8/2026]"},
        {"WZ 7/2026", "Błąd konwersji [2026011] na TDateTime."},
        {"WZ 3/2026", "Błąd konwersji [202601071] na TDateTime."},
        {"ZD 7/2026", "Błąd konwersji [20260230] na TDateTime: "},
        {"ZD 5/2026", "Błąd konwersji [2026011 ] na TDateTime: "},
        {"ZD 6/2026", "Błąd konwersji [abcdefgh] na TDateTime: "},  // article's DATA_SPR
        {"XX 1", "Nie udało się wydobyć klasy dokumentu"},
        {"XY 1", "Nieznana klasa dokumentu"},
        {"XZ 1", "Nieznana klasa dokumentu"},
        {"QQ 1", "Nie udało się wydobyć klasy dokumentu"},
        {"W", "Nie udało się wydobyć klasy dokumentu"},
        {"", "Nie udało się wydobyć klasy dokumentu"},
        {"Ż", "Nie udało się wydobyć klasy dokumentu"},  // one character, two UTF-8 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        // The log is cleared per case so ErrorLines holds only the lines of this load.
        EventLog::Instance().Clear();
        ExDok dok;
        // The flag starts true, so a load that throws and never assigns it still fails the next
        // check.
        bool loaded = true;
        EXPECT_NO_THROW(loaded = LoadDokument(dok, c.symbol, home_ + "x.dbf"));
        EXPECT_FALSE(loaded);
        const auto errors = ErrorLines();
        // Each failure must write exactly one error line, whatever layer it came from.
        ASSERT_EQ(1u, errors.size());
        // The fixed prefix names the loader and repeats the symbol exactly as passed, empty or
        // multibyte ones included.
        const std::string expected = std::string(
                                         "TFVDok.Load Błąd podczas ładowania dokumentu o "
                                         "symbolu=[") +
                                     c.symbol + "]: " + c.message;
        // For example "ZD 7/2026" has eight digits but no such day, so its message goes on after
        // "TDateTime: " with the conversion's own text.
        if (c.message.ends_with(": ")) {
            EXPECT_TRUE(errors[0].starts_with(expected)) << errors[0];
            EXPECT_GT(errors[0].size(), expected.size());
        } else {
            EXPECT_EQ(expected, errors[0]);
        }
    }
}

// A symbol longer than the host's column is the database's failure, reported
// like any other.
TEST_F(LoadDokumentTest, OverlongSymbolFailsCleanly) {
    ExDok dok;
    // The symbol is 309 characters long, more than the host's column holds.
    const std::string symbol = "WZ 1/2026" + std::string(300, 'x');
    bool loaded = true;
    // The database's error must come back as a false return with one log line, not as an
    // exception.
    EXPECT_NO_THROW(loaded = LoadDokument(dok, symbol, home_ + "x.dbf"));
    EXPECT_FALSE(loaded);
    const auto errors = ErrorLines();
    ASSERT_EQ(1u, errors.size());
    // Only the start is checked, since the rest carries the whole symbol and the database's own
    // text.
    EXPECT_TRUE(
        errors[0].starts_with("TFVDok.Load Błąd podczas ładowania dokumentu o symbolu=[WZ"));
}

TEST_F(LoadDokumentTest, MissingColumnFailsWithTheDatabaseMessage) {
    // The offer positions query then names a column the table no longer has.
    db_->Exec("alter table mat_ofp drop cen_brutto");
    ExDok dok;
    EXPECT_FALSE(LoadDokument(dok, "OF 4/2026", home_ + "x.dbf"));
    const auto errors = ErrorLines();
    ASSERT_EQ(1u, errors.size());
    // The message names the missing column in upper case after the usual prefix.
    EXPECT_EQ(
        "TFVDok.Load Błąd podczas ładowania dokumentu o symbolu=[OF 4/2026]: "
        "Nie znaleziono kolumny [CEN_BRUTTO]",
        errors[0]);
}

TEST_F(LoadDokumentTest, ConnectionFailureIsReportedAsTheLoadsFailure) {
    // The settings point at a database file that does not exist, so connecting fails before any
    // query.
    ConfigValues values = AppConfig().Values();
    values.databaseloc = "/tmp/zz-fb/no-such-database.fdb";
    AppConfig().SetValues(values);
    ExDok dok;
    EXPECT_FALSE(LoadDokument(dok, "WZ 1/2026", home_ + "x.dbf"));
    // Connecting may write error lines of its own, so the load's line is searched for rather than
    // counted.
    bool found = false;
    for (const std::string& line : ErrorLines()) {
        found |= line ==
                 "TFVDok.Load Błąd podczas ładowania dokumentu o symbolu=[WZ 1/2026]: Przerywam "
                 "odczytywanie dokumentu z powodu problemu z połączeniem do bazy danych";
    }
    EXPECT_TRUE(found);
}

// The class lookup on its own: trimming of KLASA, BtoN by a capital T only.
TEST_F(LoadDokumentTest, ClassLookupReadsKlasaAndAtrybut) {
    // KLASA " D " is read trimmed, and ATRYBUT "abTcd" holds a capital T, so type WY is class D
    // with BtoN set.
    db_->Exec("insert into mat_typ (typ, klasa, atrybut) values ('WY', ' D ', 'abTcd')");
    // The lookup runs on its own connection and query, outside LoadDokument.
    TDbAdapter adapter{ConfiguredDatabase()};
    ASSERT_TRUE(adapter.Connect());
    const struct {
        const char* symbol;
        int code;
        bool btoN;
    } cases[] = {{"WZ 1/2026", 1, false}, {"FV", 2, true},    {"PA 1", 2, false},
                 {"ZD", 3, false},        {"OF 1", 4, false}, {"WY 1", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const DokKlasaLookup found = GetDokumentKlasa(adapter.Query, c.symbol);
        // The numeric class code must match, as well as the flag taken from ATRYBUT.
        EXPECT_EQ(c.code, found.code);
        EXPECT_EQ(c.btoN, found.btoN);
    }
}

}  // namespace
}  // namespace zz::testing_documents
