// The variable sets built for scripts, without running PHP: the document
// variables by the record tables and the exchange variables of each class.
#include <gtest/gtest.h>

#include "base/Error.h"
#include "documents/FieldKinds.h"
#include "documents/RecordFields.h"
#include "generators/DokVariables.h"
#include "generators/ExchangeVariables.h"
#include "tests/generators/TestDocuments.h"
#include "tests/support/common/ExpectError.h"

namespace zz::test {
namespace {

// Exports an L record. Sections of every class are exported, not only the one that DokKlasa
// selects, so empty sections still count.
TEST(DokVariables, EveryFieldOfEverySectionInTableOrder) {
    auto record = MakeRecord('L', "/tmp/gen/");
    TScriptVariables set;
    ExportDokVariables(set, "ExDok_", (*record)->ExDok);
    // Two for DokKlasa and BtoN, then Oew with its Kon plus the Roz length, Dza with KonEx plus
    // the Dzp length, the fields of each of the two Dzp positions with their articles, and finally
    // Ofe with its Kon plus the Ofp length. Roz has no positions here, so it adds only its length
    // variable.
    const std::size_t expected = 2 + (kExKon.fields.size() + kExOew.fields.size()) + 1 +
                                 (kExDza.fields.size() + kExKonEx.fields.size()) + 1 +
                                 2 * (kExDzp.fields.size() + kExArt.fields.size()) +
                                 (kExOfe.fields.size() + kExKon.fields.size()) + 1;
    EXPECT_EQ(set.size(), expected);
    EXPECT_EQ(set.front().name, "ExDok_DokKlasa");
    // DokKlasa is exported as the class letter, not as its numeric code.
    EXPECT_EQ(set.front().value, "L");
    EXPECT_EQ(set.back().name, "ExDok_Ofp_Length");

    // Fields the L record never sets come out as "0", such as BtoN, CenaEwidbr, the Oew
    // contractor's Termin and the Roz length. The 1.25 price is written without trailing zeros,
    // and the Dostawca fields appear under the KonEx name.
    const std::map<std::string, std::string> values = {
        {"ExDok_BtoN", "0"},
        {"ExDok_Dza_Dokument", "ZD9"},
        {"ExDok_Dza_KonEx_Termin", "30"},
        {"ExDok_Dza_KonEx_EMail", "mlyn@example.com"},
        {"ExDok_Dzp_Length", "2"},
        {"ExDok_Dzp_0_VAT", "23"},
        {"ExDok_Dzp_0_CenaEwidbr", "0"},
        {"ExDok_Dzp_0_CenaZakup", "1.25"},
        {"ExDok_Dzp_1_Dokument", "ZD9       "},
        {"ExDok_Dzp_1_Opis", Cp("Opis źdźbła 1")},
        {"ExDok_Dzp_1_Art_Jm", "szt"},
        {"ExDok_Dzp_1_Art_Id", "101"},
        {"ExDok_Oew_Kon_Termin", "0"},
        {"ExDok_Roz_Length", "0"},
    };
    for (const auto& [name, value] : values) {
        const std::string* found = FindScriptVariable(set, name);
        // ASSERT stops the test before a missing name is dereferenced, and the name is printed
        // with the failure.
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(*found, value) << name;
    }
    // Position fields first, then the article (the other way round for Roz).
    const auto position = [&](const std::string& name) {
        // Gives the index of the first variable with that name, or set.size() when there is none.
        return std::find_if(set.begin(), set.end(), [&](auto& v) { return v.name == name; }) -
               set.begin();
    };
    EXPECT_LT(position("ExDok_Dzp_0_Opis"), position("ExDok_Dzp_0_Art_Sel"));
    EXPECT_LT(position("ExDok_Dza_Nadano"), position("ExDok_Dza_KonEx_Id"));
    EXPECT_LT(position("ExDok_Oew_Kon_Koment"), position("ExDok_Oew_Dokument"));
}

// Neither 0 nor 5 is a class code, and both fail with the same message. Each code gets a fresh
// record and an empty set.
TEST(DokVariables, UnknownClassFails) {
    for (const unsigned char code : {0, 5}) {
        auto record = MakeRecord('D', "/tmp/gen/");
        (*record)->ExDok.DokKlasa = code;
        TScriptVariables set;
        EXPECT_EQ(ErrorOf([&] { ExportDokVariables(set, "ExDok_", (*record)->ExDok); }),
                  "Nieznana klasa dokumentu");
    }
}

// All ten JobInfo names are exported in this fixed order, including FrmAdres, FrmIdent, FrmKod and
// FrmUlica, which MakeRecord never sets.
TEST(DokVariables, JobInfoVariables) {
    auto record = MakeRecord('D', "/tmp/gen/");
    TScriptVariables set;
    ExportJobInfoVariables(set, "JobInfo_", (*record)->JobInfo);
    std::vector<std::string> names;
    for (const auto& v : set) {
        names.push_back(v.name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"JobInfo_FrmLogo", "JobInfo_FrmNazwa", "JobInfo_FrmAdres",
                                        "JobInfo_FrmIdent", "JobInfo_FrmMiejsc", "JobInfo_FrmKod",
                                        "JobInfo_FrmUlica", "JobInfo_KonLogo", "JobInfo_KonNazwa",
                                        "JobInfo_FrmKonto"}));
    // set[1] is FrmNazwa, and its Windows-1250 bytes come through unchanged.
    EXPECT_EQ(set[1].value, Cp("Firma Źródło"));
}

// The spaces around databaseIp are kept, so DB_LOKAL becomes " serwer :/bazy/vantor.fdb", the IP
// and the location joined by a colon. pluginsDir appears in none of the twenty values.
GeneratorEnvironment Environment() {
    GeneratorEnvironment env;
    env.pluginsDir = "/opt/zz/plugins/";
    env.phpDir = "/opt/zz/php/";
    env.exchangeDbfPath = "/opt/zz/TMP/zefo-42.dbf";
    env.databaseIp = " serwer ";
    env.databaseLoc = "/bazy/vantor.fdb";
    return env;
}

TEST(ExchangeVariables, AllTwentyInOrderForClassesDEAndN) {
    struct Case {
        char klasa;
        std::vector<std::string> values;
    };
    // Classes D and E are exported alike.
    const std::vector<std::string> classDE = {"/opt/zz/TMP/zefo-42.dbf",
                                              "/gen/FV123",
                                              "/opt/zz/php/",
                                              "M1",
                                              " serwer :/bazy/vantor.fdb",
                                              "1",
                                              "ADMIN",
                                              "FV123",
                                              "ZEW/77",
                                              "2009.03.07",
                                              "2009.03.21",
                                              "przelew",
                                              "7",
                                              Cp("Dostawa do 12:00, ąę"),
                                              "7",
                                              "9",
                                              Cp("Hurtownia Żółw"),
                                              "Sp. z o.o.",
                                              Cp("ul. Łąkowa 5, Łódź"),
                                              "123-456-78-90"};
    // N differs from D and E in its document, external number, payment method and remarks, and in
    // DOK_TERMIN, where the unset zero Termin is printed as "1899.12.30". KON_ID and DOK_KON_ID
    // are both 8, taken from Odbiorca.Id and Ofe.Kon.
    const Case cases[] = {
        {'D', classDE},
        {'E', classDE},
        {'N',
         {"/opt/zz/TMP/zefo-42.dbf",
          "/gen/OF4",
          "/opt/zz/php/",
          "M1",
          " serwer :/bazy/vantor.fdb",
          "1",
          "ADMIN",
          "OF4",
          "ZAP-1",
          "2009.03.07",
          "1899.12.30",
          "kurier",
          "8",
          "oferta",
          "8",
          "9",
          Cp("Hurtownia Żółw"),
          "Sp. z o.o.",
          Cp("ul. Łąkowa 5, Łódź"),
          "123-456-78-90"}},
    };
    const std::vector<std::string> names = {
        "ZEFO_FILEFROMVANT", "ZEFO_FILEFORVANT", "ZEFO_PATH",    "PRG_MAGAZYN",
        "DB_LOKAL",          "OPR_ID",           "OPR_OPERATOR", "DOK_DOKUMENT",
        "DOK_DOKZEWN",       "DOK_DATA",         "DOK_TERMIN",   "DOK_SPOSOB",
        "DOK_KON_ID",        "DOK_UWAGI",        "KON_ID",       "KON_PLATNIK",
        "KON_NAZWA",         "KON_CDNAZWA",      "KON_ADRES",    "KON_NIP"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.klasa);
        // The working folder without its trailing slash gets one.
        auto record = MakeRecord(c.klasa, "/gen");
        TScriptVariables set;
        // The exporter appends to set, and this call produces all twenty variables in the order of
        // names.
        TExportZEFO4EX(set, **record, Environment()).SetExchangeVariables();
        // ASSERT keeps the loop from indexing past a short set.
        ASSERT_EQ(set.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(set[i].name, names[i]);
            EXPECT_EQ(set[i].value, c.values[i]) << names[i];
        }
    }
}

TEST(ExchangeVariables, SymbolWarehouseAndCustomerLookups) {
    auto klasaL = MakeRecord('L', "/gen/");
    const TExDok& l = (*klasaL)->ExDok;
    EXPECT_EQ(TExportZEFO4EX::GetDokumentSymbol(l), "ZD9");
    EXPECT_EQ(TExportZEFO4EX::GetMagazynSymbol(l), "M1");
    // Class L has a document symbol and a warehouse but no recipient, so only GetOdbiorca fails.
    EXPECT_EQ(ErrorOf([&] { TExportZEFO4EX::GetOdbiorca(l); }),
              "Nie można pobrać odbiorcy dla klasy L dokumentu");

    auto klasaN = MakeRecord('N', "/gen/");
    EXPECT_EQ(TExportZEFO4EX::GetOdbiorca((*klasaN)->ExDok).Id, 8);

    // A value-initialised TExDok has DokKlasa 0, so every lookup fails.
    TExDok empty{};
    EXPECT_EQ(ErrorOf([&] { TExportZEFO4EX::GetDokumentSymbol(empty); }),
              "Błąd pobierania symbolu dokumentu w GetDokumentSymbol");
    EXPECT_EQ(ErrorOf([&] { TExportZEFO4EX::GetMagazynSymbol(empty); }),
              "Błąd pobierania symbolu magazynu w GetDokumentSymbol");
    EXPECT_EQ(ErrorOf([&] { TExportZEFO4EX::GetOdbiorca(empty); }), "Nieznana klasa dokumentu");

    auto unknown = MakeRecord('D', "/gen/");
    (*unknown)->ExDok.DokKlasa = 9;
    TScriptVariables set;
    TExportZEFO4EX exporter(set, **unknown, Environment());
    EXPECT_EQ(ErrorOf([&] { exporter.GetHeaderInfo(); }), "Nieznana klasa dokumentu");
    // The first failure stops it and leaves what was added before.
    EXPECT_EQ(ErrorOf([&] { exporter.SetExchangeVariables(); }), "Nieznana klasa dokumentu");
    // The first seven names, ending with OPR_OPERATOR, are added before the lookup that fails, so
    // DOK_DOKUMENT and everything after it are missing.
    EXPECT_EQ(set.size(), 7u);
    EXPECT_EQ(set.back().name, "OPR_OPERATOR");
}

}  // namespace
}  // namespace zz::test
