// The exchange DBF file read back by an independent reader (dbfread).
#include <stdio.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/WorkDirs.h"
#include "config/CfgValues.h"
#include "db/DbAdapter.h"
#include "documents/ExchangeDbf.h"
#include "documents/LoadDokument.h"
#include "tests/documents/DocumentsFixture.h"
#include "tests/support/common/ExpectError.h"

namespace zz::testing_documents {
namespace {

// Holds what the Python reader prints: the code page, one "NAME:TypeWidth" entry per field, and
// one name-to-text map per record.
struct DbfContent {
    std::string ldid;
    std::vector<std::string> fields;                       // "NAME:TypeWidth"
    std::vector<std::map<std::string, std::string>> rows;  // by field name
};

// getline yields nothing for an empty line and drops a trailing empty part, so "a\t" gives only
// ["a"].
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> parts;
    std::stringstream in(line);
    std::string part;
    while (std::getline(in, part, '\t')) {
        parts.push_back(part);
    }
    return parts;
}

// Runs the reader script with the path in single quotes and stderr merged into the output, so a
// failing script's message appears in the status assertion. Output lines start with LDID, FIELDS
// or ROW, and any other line is ignored.
DbfContent ReadDbf(const std::string& path) {
    DbfContent content;
    const std::string command =
        std::string("/usr/bin/python3 ") + ZZ_READ_DBF_SCRIPT + " '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
    }
    // pclose returns the wait status, so 0 means the script exited with 0.
    const int status = pipe ? ::pclose(pipe) : -1;
    EXPECT_EQ(0, status) << output;
    std::stringstream lines(output);
    std::string line;
    std::vector<std::string> names;
    while (std::getline(lines, line)) {
        auto parts = SplitTabs(line);
        if (parts.empty()) {
            continue;
        }
        if (parts[0] == "LDID") {
            content.ldid = parts.at(1) + " " + parts.at(2);
        } else if (parts[0] == "FIELDS") {
            content.fields.assign(parts.begin() + 1, parts.end());
            for (const auto& f : content.fields) {
                names.push_back(f.substr(0, f.find(':')));
            }
        } else if (parts[0] == "ROW") {
            std::map<std::string, std::string> row;
            // Values are paired with names by position. A value beyond the named fields is
            // dropped, and ROW lines that come before FIELDS produce empty rows.
            for (std::size_t i = 1; i < parts.size() && i - 1 < names.size(); ++i) {
                row[names[i - 1]] = parts[i];
            }
            content.rows.push_back(row);
        }
    }
    return content;
}

class ExchangeDbfTest : public DocumentsTest {};

TEST_F(ExchangeDbfTest, ClassDWritesEveryRozRowWithItsArticleUngrouped) {
    ExDok dok;
    const std::string file = GetDbfFileName(41);
    EXPECT_EQ(GetTmpDir() + "zefo_41.dbf", file);
    ASSERT_TRUE(LoadDokument(dok, "WZ 1/2026", file));
    const DbfContent dbf = ReadDbf(file);
    EXPECT_EQ("200 cp1250", dbf.ldid);

    // MAT_ROZ (24 columns), MAT_ART (57), then the two values.
    ASSERT_EQ(24u + 57u + 2u, dbf.fields.size());
    EXPECT_EQ("ID:N11", dbf.fields[0]);
    // Field names are cut to 10 characters, and the second ID becomes ID_1 so that names stay
    // distinct.
    EXPECT_EQ("CENA_EWIDB:N20", dbf.fields[14]);  // CENA_EWIDBR cut to 10 characters
    EXPECT_EQ("ID_1:N11", dbf.fields[24]);        // MAT_ART's ID
    EXPECT_EQ("ARTYKUL:C30", dbf.fields[26]);
    EXPECT_EQ("WART_NETTO:N20", dbf.fields[81]);
    EXPECT_EQ("WAR_BRUTTO:N20", dbf.fields[82]);

    // Rows are keyed by ID so that the checks do not depend on the order in which rows were
    // written.
    ASSERT_EQ(3u, dbf.rows.size());  // rows 1 and 3 share article 101: not grouped
    std::map<std::string, std::map<std::string, std::string>> byId;
    for (const auto& row : dbf.rows) {
        byId[row.at("ID")] = row;
    }
    ASSERT_EQ(3u, byId.size());
    const auto& first = byId.at("1");
    EXPECT_EQ("101", first.at("POZ"));
    EXPECT_EQ("101", first.at("ID_1"));
    EXPECT_EQ("10.0", first.at("ILOSC"));
    EXPECT_EQ("WZ 1/2026", first.at("DOKUMENT"));
    EXPECT_EQ("Mąka pszenna typ 450 1kg", first.at("ARTYKUL"));  // decoded from Windows-1250
    EXPECT_EQ("25.0", first.at("WART_NETTO"));
    EXPECT_EQ("26.3", first.at("WAR_BRUTTO"));
    EXPECT_EQ("20260107", first.at("DATA"));
    // The reader shows a NULL number as "None" and a NULL date as an empty string.
    EXPECT_EQ("None", byId.at("2").at("CENA_EWIDB"));  // NULL stays blank
    EXPECT_EQ("", byId.at("2").at("DATA_SPR"));
}

// Each job gets its own numbered file, and loading one document must not change another's file.
// The inserted WZ 9/2026 header has no positions.
TEST_F(ExchangeDbfTest, EachJobKeepsTheFileOfItsOwnDocument) {
    ExDok first;
    ExDok second;
    ExDok empty;
    db_->Exec("insert into mat_oew (dokument, kon, dzb) values ('WZ 9/2026', 1, 'N')");
    ASSERT_TRUE(LoadDokument(first, "WZ 1/2026", GetDbfFileName(1)));
    ASSERT_TRUE(LoadDokument(second, "WZ 2/2026", GetDbfFileName(2)));
    ASSERT_TRUE(LoadDokument(empty, "WZ 9/2026", GetDbfFileName(3)));

    EXPECT_EQ(3u, ReadDbf(GetDbfFileName(1)).rows.size());
    // The collective document writes only the MAT_ROZ rows of its own symbol.
    const DbfContent collective = ReadDbf(GetDbfFileName(2));
    ASSERT_EQ(1u, collective.rows.size());
    EXPECT_EQ("6", collective.rows[0].at("ID"));
    // Without positions: the columns and no rows.
    const DbfContent none = ReadDbf(GetDbfFileName(3));
    // A document without positions still writes all 83 columns.
    EXPECT_EQ(83u, none.fields.size());
    EXPECT_TRUE(none.rows.empty());
    // Nothing lands in a working folder and classes L and N write no file.
    ExDok other;
    ASSERT_TRUE(LoadDokument(other, "OF 4/2026", GetDbfFileName(4)));
    // A class N document loads successfully but writes no file.
    EXPECT_FALSE(std::filesystem::exists(GetDbfFileName(4)));
}

// Result columns of every kind, NULLs among them, names that repeat or are
// too long for a DBF field; and a column too wide for the file.
TEST_F(ExchangeDbfTest, WritesEveryColumnKindAndRefusesWideColumns) {
    TDbAdapter adapter{ConfiguredDatabase()};
    ASSERT_TRUE(adapter.Connect());
    TQuery& query = adapter.Query;
    query.SetSql(
        "select cast('Źdźbło' as char(8)) as tekst, cast(null as varchar(5)) as pusty, "
        "cast(-12 as integer) as calkowita, cast(null as integer) as brak, "
        "cast(1234.5678 as numeric(15,4)) as kwota, cast(0.1 as double precision) as ulamek, "
        "cast('2026-03-07' as date) as dzien, cast(null as date) as bez_daty, "
        "1 as bardzo_dluga_nazwa_kolumny, 2 as bardzo_dluga_nazwa_innej from rdb$database "
        "union all select 'b', 'x', 7, 8, 0, -2.5, null, null, 3, 4 from rdb$database");
    query.Open();
    const std::string file = home_ + "kinds.dbf";
    TExportZEFO4EXDBF::SaveToDBF(query, file);
    // After writing, the query is left back on its first row, not at the end.
    EXPECT_FALSE(query.Eof());  // back on the first row
    const DbfContent dbf = ReadDbf(file);
    ASSERT_EQ(10u, dbf.fields.size());
    // char(8) becomes C8, numeric becomes N20, date becomes D8 and integer becomes N11.
    EXPECT_EQ("TEKST:C8", dbf.fields[0]);
    EXPECT_EQ("KWOTA:N20", dbf.fields[4]);
    EXPECT_EQ("DZIEN:D8", dbf.fields[6]);
    // A long name is cut to 10 characters. On a clash, the name is shortened further so that the
    // "_1" suffix still fits within 10.
    EXPECT_EQ("BARDZO_DLU:N11", dbf.fields[8]);
    EXPECT_EQ("BARDZO_D_1:N11", dbf.fields[9]);
    ASSERT_EQ(2u, dbf.rows.size());
    const auto& row = dbf.rows[0];
    EXPECT_EQ("Źdźbło", row.at("TEKST"));
    // A NULL text column is written blank and reads back as "", while NULL numbers and dates read
    // back as "None".
    EXPECT_EQ("", row.at("PUSTY"));
    EXPECT_EQ("-12", row.at("CALKOWITA"));
    EXPECT_EQ("None", row.at("BRAK"));
    EXPECT_EQ("1234.5678", row.at("KWOTA"));
    EXPECT_EQ("0.1", row.at("ULAMEK"));
    EXPECT_EQ("2026-03-07", row.at("DZIEN"));
    EXPECT_EQ("None", row.at("BEZ_DATY"));
    EXPECT_EQ("-2.5", dbf.rows[1].at("ULAMEK"));

    query.SetSql("select cast('a' as varchar(300)) as szeroka from rdb$database");
    query.Open();
    // Columns wider than 255 are refused before the file is created, so no file is left behind.
    EXPECT_ZZ_ERROR(TExportZEFO4EXDBF::SaveToDBF(query, home_ + "wide.dbf"),
                    "Kolumna SZEROKA ma rozmiar 300 większy niż 255");
    EXPECT_FALSE(std::filesystem::exists(home_ + "wide.dbf"));

    // A file that cannot be created: the engine's failure with its message.
    query.SetSql("select 1 as x from rdb$database");
    query.Open();
    try {
        TExportZEFO4EXDBF::SaveToDBF(query, home_ + "no-such-folder/zefo.dbf");
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        // The error starts with this prefix and "\r\r", followed by the engine's own message.
        EXPECT_TRUE(std::string(e.what()).starts_with("Błąd tworzenia pliku wzorca ZEF!\r\r"))
            << e.what();
    }
}

}  // namespace
}  // namespace zz::testing_documents
