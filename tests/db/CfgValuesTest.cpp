// GetCfgValue / SetCfgValue on MAT_CFG of the sample host database.
#include "base/Error.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "tests/db/DbTestBase.h"

namespace zz::test {
namespace {

using Line = LogCapture::Line;

class CfgValuesTest : public DbTestBase {
protected:
    // Only rows named "T_..." are removed, so the sample database's own rows, such as FRMMIEJSC,
    // stay for the other tests.
    void TearDown() override { Db().Exec("delete from mat_cfg where parametr starting with 'T_'"); }
};

TEST_F(CfgValuesTest, ReadsTrimmedValueOrEmptyTextForAMissingRow) {
    // The stored value has blanks on both sides, and GetCfgValue returns it trimmed.
    Db().Exec("insert into mat_cfg(parametr, wartosc) values('T_FLAG', '  T ')");
    EXPECT_EQ(GetCfgValue("T_FLAG"), "T");
    EXPECT_EQ(GetCfgValue("T_MISSING"), "");
    EXPECT_EQ(GetCfgValue("t_flag"), "") << "the name is bound unchanged; no case folding";
    EXPECT_EQ(GetCfgValue("FRMMIEJSC"), "Łódź");
    // Each call is a unit of work of a normal-mode adapter; the first one
    // attaches, the others take the kept attachment without a word.
    EXPECT_EQ(log_.Lines(), (std::vector<Line>{{'L', "Łączenie z bazą danych"},
                                               {'S', "Poprawnie połączono z bazą danych"}}));
}

TEST_F(CfgValuesTest, WriteInsertsOnceThenUpdatesAndLeavesTheDescription) {
    // The attachment count is taken first so the test can show that its many calls open only one
    // new attachment.
    const auto attachments = Attachments();
    SetCfgValue("T_NEW", "T");
    EXPECT_EQ(Db().ScalarInt("select count(*) from mat_cfg where parametr='T_NEW'"), 1);
    // A new row is inserted without a description: OPIS stays null.
    EXPECT_EQ(
        Db().ScalarInt("select count(*) from mat_cfg where parametr='T_NEW' and opis is null"), 1);
    EXPECT_EQ(GetCfgValue("T_NEW"), "T");

    Db().Exec("update mat_cfg set opis='Opis ręczny' where parametr='T_NEW'");
    // Updating changes only WARTOSC, which is stored with its blanks. OPIS is left as set by hand,
    // and reading returns the value trimmed.
    SetCfgValue("T_NEW", " N ");  // written unchanged
    EXPECT_EQ(Db().ScalarInt("select count(*) from mat_cfg where parametr='T_NEW'"), 1);
    EXPECT_EQ(Db().Scalar("select wartosc from mat_cfg where parametr='T_NEW'"), " N ");
    EXPECT_EQ(Db().Scalar("select opis from mat_cfg where parametr='T_NEW'"), "Opis ręczny");
    EXPECT_EQ(GetCfgValue("T_NEW"), "N");

    SetCfgValue("T_PL", "Zażółć gęślą jaźń");
    // The raw bytes are checked, while GetCfgValue must return the same UTF-8 text that was
    // written.
    EXPECT_EQ(Db().ScalarBytes("select wartosc from mat_cfg where parametr='T_PL'"),
              "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1");
    EXPECT_EQ(GetCfgValue("T_PL"), "Zażółć gęślą jaźń");
    EXPECT_EQ(Attachments(), attachments + 1);  // one kept for all the calls

    // On the kept attachment the write shows only its commit.
    log_.Clear();
    SetCfgValue("T_NEW", "T");
    std::vector<std::string> texts;
    for (const Line& line : log_.Lines()) {
        texts.push_back(line.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Zatwierdzam zmiany do bazy danych",
                                               "Zatwierdzono zmiany do bazy danych"}));
}

TEST_F(CfgValuesTest, WriteChangesEveryRowOfTheNameAndReadTakesOne) {
    Db().Exec("insert into mat_cfg(parametr, wartosc, opis) values('T_TWICE', 'A', 'pierwszy')");
    Db().Exec("insert into mat_cfg(parametr, wartosc, opis) values('T_TWICE', 'B', 'drugi')");
    // With two rows of one name, which one GetCfgValue reads is not pinned.
    const std::string read = GetCfgValue("T_TWICE");
    EXPECT_TRUE(read == "A" || read == "B") << read;
    // The update has no row limit, so both rows get the new value.
    SetCfgValue("T_TWICE", "C");
    EXPECT_EQ(
        Db().ScalarInt("select count(*) from mat_cfg where parametr='T_TWICE' and wartosc='C'"), 2);
}

TEST_F(CfgValuesTest, UnreachableDatabaseRaisesAfterTheAdapterLoggedAndLeavesNothingOpen) {
    const auto attachments = Attachments();
    ConfigValues values = AppConfig().Values();
    // No database answers at this address, so both calls fail to connect; the second log row holds
    // the adapter's connection error.
    values.databaseip = "127.0.0.2";
    AppConfig().SetValues(values);
    EXPECT_THROW(GetCfgValue("FRMLOGO"), Error);
    EXPECT_THROW(SetCfgValue("T_NEW", "T"), Error);
    const auto lines = log_.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], (Line{'R',
                              "TDbAdapter Błąd podczas łączenia z bazą danych: Nie można "
                              "połączyć się z hostem=[127.0.0.2:3050]"}));
    // This points the configuration back at the test database so that the checks below can query
    // it. The unchanged attachment count shows that the failed attempts left none open.
    Db().PointConfigHere();
    EXPECT_EQ(Attachments(), attachments);
    EXPECT_EQ(Db().ScalarInt("select count(*) from mat_cfg where parametr='T_NEW'"), 0);
}

TEST_F(CfgValuesTest, FailingStatementReachesTheCallerAndCommitsNothing) {
    // PARAMETR is CHAR(10): a longer name fails in the database.
    EXPECT_THROW(SetCfgValue("T_FAR_TOO_LONG_NAME", "T"), Error);
    EXPECT_EQ(Db().ScalarInt("select count(*) from mat_cfg where parametr starting with 'T_FAR'"),
              0);
}

TEST_F(CfgValuesTest, FailingCommitReachesTheCallerWithTheDatabaseReason) {
    // The database refuses to commit a transaction that holds T_REFUSED = 'T'.
    Db().Exec("create exception e_zz_refused 'commit refused by the database'");
    Db().Exec(
        "create trigger t_zz_refuse_commit on transaction commit as begin "
        "if (exists(select 1 from mat_cfg where parametr = 'T_REFUSED' and wartosc = 'T')) "
        "then exception e_zz_refused; end");
    struct Case {
        const char* name;
        const char* before;  // WARTOSC of an existing row, nullptr for none: insert or update
    };
    // With no earlier row SetCfgValue inserts, and with row "N" it updates, so both statements
    // meet the refused commit.
    for (const Case& c : {Case{"insert", nullptr}, Case{"update", "N"}}) {
        SCOPED_TRACE(c.name);
        Db().Exec("delete from mat_cfg where parametr = 'T_REFUSED'");
        if (c.before)
            Db().Exec(std::string("insert into mat_cfg(parametr, wartosc) values('T_REFUSED', '") +
                      c.before + "')");
        log_.Clear();
        try {
            SetCfgValue("T_REFUSED", "T");
            ADD_FAILURE() << "a refused commit passed for a stored value";
        } catch (const Error& e) {
            // The caller's Error must carry the exception text the database raised.
            EXPECT_NE(std::string(e.what()).find("commit refused by the database"),
                      std::string::npos)
                << e.what();
        }
        // The adapter still logs the failure; the value was rolled back.
        bool logged = false;
        for (const Line& line : log_.Lines())
            logged |=
                line.kind == 'R' &&
                line.text.rfind("TDBAdapter Błąd zatwierdzania zmian do bazy danych: ", 0) == 0;
        EXPECT_TRUE(logged);
        // After the refusal no row with 'T' may remain, whichever statement was used.
        EXPECT_EQ(Db().ScalarInt("select count(*) from mat_cfg where parametr = 'T_REFUSED' and "
                                 "wartosc = 'T'"),
                  0);
    }
    // The trigger and exception are dropped here because TearDown removes only rows; left in
    // place, they would keep refusing every later commit of T_REFUSED = 'T'.
    Db().Exec("drop trigger t_zz_refuse_commit");
    Db().Exec("drop exception e_zz_refused");
}

}  // namespace
}  // namespace zz::test
