// The fixture itself: a fresh host database on the real server, with the
// sample rows, Windows-1250 texts, dialect 1, and gone after the suite.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/FbConnection.h"
#include "tests/support/db/HostDatabase.h"

namespace zz::test {
namespace {

TEST(HostDatabaseFixture, CreatesFillsAndDropsADialectOneDatabase) {
    std::string path;
    {
        HostDatabase db("fixture");
        path = db.Path();
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(db.Connection().Dialect(), 1u);

        struct Count {
            const char* table;
            int rows;
        };
        for (const Count& c :
             {Count{"MAT_CFG", 8}, Count{"MAT_TYP", 5}, Count{"MAT_ODB", 2}, Count{"MAT_DOS", 2},
              Count{"MAT_ART", 4}, Count{"MAT_OEW", 3}, Count{"MAT_ROZ", 6}, Count{"MAT_DZB", 2},
              Count{"MAT_DZA", 1}, Count{"MAT_DZP", 2}, Count{"MAT_OFE", 1}, Count{"MAT_OFP", 2},
              Count{"PATCHES", 0}}) {
            EXPECT_EQ(db.ScalarInt(std::string("select count(*) from ") + c.table), c.rows)
                << c.table;
        }
        for (const char* klasa : {"D", "E", "L", "N"}) {
            EXPECT_EQ(db.ScalarInt(std::string("select count(*) from mat_typ where klasa='") +
                                   klasa + "'") > 0,
                      true)
                << klasa;
        }

        // The stored bytes are Windows-1250: „ is 0x84, Ż is 0xAF; CHAR keeps its padding.
        const std::string bytes = db.ScalarBytes("select nazwa from mat_odb where id=1");
        EXPECT_EQ(bytes.substr(0, 8), std::string("Sklep \x84\xAF", 8));
        EXPECT_EQ(bytes.size(), 70u);
        EXPECT_EQ(db.Scalar("select artykul from mat_art where id=104"),
                  "Śledź w oleju 300g            ");

        // Dialect 1: a double-quoted text is a string literal.
        EXPECT_EQ(db.ScalarInt("select count(*) from mat_cfg where parametr like \"FRM%\""), 8);

        db.Exec("insert into patches(id, data, modul) values(1, \"20260101\", \"ZAVUZADA\")");
        EXPECT_EQ(db.Scalar("select modul from patches where id=1"), "ZAVUZADA");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(HostDatabaseFixture, ScriptSplitterKeepsQuotedSemicolonsAndDropsComments) {
    const auto parts = SplitSqlScript(
        "/* a; b */ insert into t values('x;y');\n-- c;\ninsert into t values(\"a\"\"b;\");;");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], "insert into t values('x;y')");
    EXPECT_EQ(parts[1], "insert into t values(\"a\"\"b;\")");
}

}  // namespace
}  // namespace zz::test
