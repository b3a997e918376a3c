// The query object on the sample host database: reading by name and by
// position, the types a dialect-1 database returns, binding, walking, locating.
#include "base/Encoding.h"
#include "base/Error.h"
#include "config/CfgValues.h"
#include "db/DbAdapter.h"
#include "tests/db/DbTestBase.h"

namespace zz::test {
namespace {

// Each test starts with an adapter that is already connected silently. adapter_ is built with the
// fixture, before SetUp runs, so it depends on the settings having been pointed at the host
// database in SetUpTestSuite.
class QueryTest : public DbTestBase {
protected:
    void SetUp() override {
        DbTestBase::SetUp();
        adapter_.Silent = true;
        ASSERT_TRUE(adapter_.Connect());
    }
    TDbAdapter adapter_{ConfiguredDatabase()};
    // Declared after adapter_, so adapter_ is already constructed when this reference is bound.
    TQuery& q_ = adapter_.Query;
};

TEST_F(QueryTest, ReadsColumnsByNameAsTextNumberAndFlag) {
    q_.SetSql("select * from mat_odb where id=:kon");
    q_.ParamInt("kon", 1);
    q_.Open();
    ASSERT_EQ(q_.RecordCount(), 1);
    EXPECT_EQ(q_.AsString("logo"), "ŻURAWIK   ") << "CHAR keeps its blank padding";
    // Column lookup by name ignores case.
    EXPECT_EQ(q_.AsString("LoGo"), q_.AsString("LOGO"));
    EXPECT_EQ(Trim(q_.AsString("nazwa")), "Sklep „Żurawik” Zdzisław Gęślarz");
    EXPECT_DOUBLE_EQ(q_.AsDouble("rabat"), 5.5);  // NUMERIC(5,2): a scaled small integer
    // The text of a numeric value is its shortest form, "5.5" and not "5.50".
    EXPECT_EQ(q_.AsString("rabat"), "5.5");
    EXPECT_DOUBLE_EQ(q_.AsDouble("limit"), 15000);  // NUMERIC(15,2): a double in dialect 1
    EXPECT_EQ(q_.AsInteger("termin"), 14);
    EXPECT_EQ(q_.AsString("termin"), "14");
    EXPECT_TRUE(q_.AsBoolean("vat"));      // "T"
    EXPECT_FALSE(q_.AsBoolean("cerber"));  // "N"
    EXPECT_FALSE(q_.IsNull("rabat"));
    EXPECT_THROW(q_.AsString("no_such_column"), Error);

    // Binding again and calling Open reruns the same text without a new SetSql.
    q_.ParamInt("kon", 2);
    q_.Open();
    // A NULL reads as empty text, zero and false.
    EXPECT_TRUE(q_.IsNull("rabat"));
    EXPECT_EQ(q_.AsString("rabat"), "");
    EXPECT_EQ(q_.AsDouble("rabat"), 0);
    EXPECT_EQ(q_.AsInteger("grupa_cen"), 0);
    EXPECT_FALSE(q_.AsBoolean("cerber"));

    // An empty result reads as empty text and zero.
    q_.ParamInt("kon", -1);
    q_.Open();
    EXPECT_TRUE(q_.Eof());
    EXPECT_EQ(q_.RecordCount(), 0);
    EXPECT_EQ(q_.AsString("nazwa"), "");
    EXPECT_EQ(q_.AsInteger("id"), 0);
    EXPECT_EQ(q_.AsDouble("rabat"), 0);
    EXPECT_TRUE(q_.Value(0).isNull);
    // After Close, reads still give empty text instead of throwing.
    q_.Close();
    EXPECT_EQ(q_.AsString("nazwa"), "");
}

TEST_F(QueryTest, WalksFirstNextEofAndLocatesByPrefixIgnoringCase) {
    q_.SetSql("select id, logo from mat_art order by id");
    q_.Open();
    q_.FetchAll();
    EXPECT_EQ(q_.RecordCount(), 4);
    std::vector<std::int64_t> ids;
    for (; !q_.Eof(); q_.Next()) {
        ids.push_back(q_.AsInteger("id"));
    }
    EXPECT_EQ(ids, (std::vector<std::int64_t>{101, 102, 103, 104}));
    // First rewinds the cursor after the walk has reached Eof.
    q_.First();
    EXPECT_FALSE(q_.Eof());
    EXPECT_EQ(q_.AsInteger("id"), 101);

    // Locate matches the start of the named column's value, ignoring case, and moves the cursor to
    // the first match.
    EXPECT_TRUE(q_.Locate("LOGO", "śledź"));  // Polish letters fold too
    EXPECT_EQ(q_.AsInteger("id"), 104);
    EXPECT_TRUE(q_.Locate("logo", "Mąk"));
    EXPECT_EQ(q_.AsInteger("id"), 101);
    EXPECT_FALSE(q_.Locate("logo", "XYZ"));
    EXPECT_EQ(q_.AsInteger("id"), 101) << "a failed locate stays where it was";

    // Double quotes delimit a string literal in dialect 1, so this is a plain LIKE pattern.
    q_.SetSql("select * from mat_cfg where parametr like \"FRM%\"");
    q_.Open();
    EXPECT_EQ(q_.RecordCount(), 8);
    ASSERT_TRUE(q_.Locate("PARAMETR", "frmkonto1"));
    EXPECT_EQ(Trim(q_.AsString("wartosc")), "");
    EXPECT_EQ(Trim(q_.AsString("opis")), "12 1020 3352 0000 1102 0012 3456");
}

TEST_F(QueryTest, BindsByNameAsTextOrIntegerAtEveryPlaceOfTheName) {
    // A name used twice binds at both places.
    q_.SetSql(
        "select count(*) as c from mat_roz where dokument=:dok or (dokument<>:dok and kon=:kon)");
    q_.ParamText("dok", "WZ 1/2026");
    q_.ParamInt("kon", 2);
    q_.Open();
    EXPECT_EQ(q_.AsInteger("c"), 5);  // three rows of WZ 1/2026, two of customer 2

    // Texts go to the database as Windows-1250; the server converts types.
    q_.SetSql("insert into mat_cfg(parametr, wartosc, opis) values(:p, :w, :o)");
    q_.ParamText("p", "BIND_PL");
    q_.ParamText("w", "Zażółć gęślą jaźń");
    // A parameter left unbound is sent as NULL, which the count below confirms.
    q_.Execute();  // :o unbound: NULL
    q_.SetSql("insert into mat_cfg(parametr, wartosc) values(:p, :w)");
    q_.ParamText("p", "BIND_INT");
    q_.ParamInt("w", -42);
    q_.Execute();
    adapter_.Commit();
    // ScalarBytes returns the stored bytes unconverted, so this comparison checks the encoding
    // that was sent.
    EXPECT_EQ(Db().ScalarBytes("select wartosc from mat_cfg where parametr='BIND_PL'"),
              "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1");
    EXPECT_EQ(
        Db().ScalarInt("select count(*) from mat_cfg where parametr='BIND_PL' and opis is null"),
        1);
    EXPECT_EQ(Db().Scalar("select wartosc from mat_cfg where parametr='BIND_INT'"), "-42");

    q_.SetSql("select artykul from mat_art where id=:id");
    // A text bound to an integer column is converted by the server.
    q_.ParamText("id", "104");  // text into an integer column
    q_.Open();
    EXPECT_EQ(Trim(q_.AsString("artykul")), "Śledź w oleju 300g");
    // Binding a name that does not occur in the text throws Error.
    EXPECT_THROW(q_.ParamInt("not_there", 1), Error);

    // A new text forgets the old bindings.
    q_.SetSql("select count(*) as c from mat_cfg where parametr=:p");
    q_.Open();
    EXPECT_EQ(q_.AsInteger("c"), 0);
    Db().Exec("delete from mat_cfg where parametr starting with 'BIND_'");
}

TEST_F(QueryTest, ListsColumnsWithTypeSizeScaleAndReadsThemByPosition) {
    // The CRLF line breaks in the text must not disturb parsing or parameter binding.
    q_.SetSql(
        "select roz.*,\r\n       art.*,\r\n       roz.cena_netto*roz.ilosc as wart_netto,\r\n"
        "       roz.cen_brutto*roz.ilosc as war_brutto\r\nfrom mat_roz roz\r\n"
        "join mat_art art on roz.poz=art.id\r\nwhere roz.dokument=:dok order by roz.id");
    q_.ParamText("dok", "WZ 1/2026");
    q_.Open();
    ASSERT_EQ(q_.RecordCount(), 3);
    const auto& columns = q_.Columns();
    // 24 columns from mat_roz, 57 from mat_art, and the two computed values.
    ASSERT_EQ(columns.size(), 24u + 57u + 2u);

    struct Expect {
        const char* name;
        DbType type;
        int size;
        int scale;
    };
    for (const Expect& e : {
             Expect{"ID", DbType::Integer, 4, 0},
             Expect{"SEL", DbType::Text, 3, 0},
             Expect{"CENA_NETTO", DbType::Numeric, 8, 2},
             Expect{"DATA", DbType::Text, 8, 0},
             Expect{"ILOSC", DbType::Numeric, 8, 3},
             Expect{"DOKUMENT", DbType::Text, 10, 0},
             Expect{"ID_1", DbType::Integer, 4, 0},  // MAT_ART.ID, told apart
             Expect{"ILOSC_1", DbType::Double, 8, 0},
             Expect{"ARTYKUL", DbType::Text, 30, 0},
             Expect{"PRM_TYP", DbType::Integer, 2, 0},
             Expect{"OBJETOSC", DbType::Numeric, 8, 4},
         }) {
        const int index = q_.FieldIndex(e.name);
        ASSERT_GE(index, 0) << e.name;
        EXPECT_EQ(columns[index].type, e.type) << e.name;
        EXPECT_EQ(columns[index].size, e.size) << e.name;
        EXPECT_EQ(columns[index].scale, e.scale) << e.name;
    }
    // A lowercase name finds the first column called ID, at index 0; MAT_ART.ID is reached as
    // ID_1.
    EXPECT_EQ(q_.FieldIndex("id"), 0);
    EXPECT_EQ(columns.back().name, "WAR_BRUTTO");

    const DbValue cena = q_.Value(q_.FieldIndex("CENA_NETTO"));
    EXPECT_FALSE(cena.isNull);
    EXPECT_DOUBLE_EQ(cena.number, 2.5);
    // A NUMERIC keeps its raw integer next to the scaled value: 250 with scale 2 gives 2.5.
    EXPECT_EQ(cena.integer, 250);  // unscaled
    EXPECT_DOUBLE_EQ(q_.Value(q_.FieldIndex("WART_NETTO")).number, 25.0);
    // CHAR(10) pads "WZ 1/2026" with one blank.
    EXPECT_EQ(q_.Value(q_.FieldIndex("DOKUMENT")).text, "WZ 1/2026 ");
    // The first five bytes give "Mąka", because ą takes two bytes in UTF-8.
    EXPECT_EQ(q_.Value(q_.FieldIndex("ARTYKUL")).text.substr(0, 5), "Mąka");
    EXPECT_TRUE(q_.Value(q_.FieldIndex("IND_POWIAZ")).isNull);
    EXPECT_EQ(q_.Value(q_.FieldIndex("ID_1")).integer, 101);
}

TEST_F(QueryTest, HandlesDialectOneDatesLiteralsBlobsAndFloats) {
    q_.SetSql(
        "select cast('2009-03-07' as date) as d, cast('2009-03-07 18:00:00' as date) as dt, "
        "\"w cudzysłowie\" as s, cast('źdźbło' as blob sub_type text) as b, "
        "cast(1.25 as float) as f, cast(2 as smallint) as si from rdb$database");
    q_.Open();
    const auto& columns = q_.Columns();
    ASSERT_EQ(columns.size(), 6u);
    EXPECT_EQ(columns[0].type, DbType::Date);  // a timestamp in dialect 1
    EXPECT_DOUBLE_EQ(q_.Value(0).number, 39879.0);
    // The time is the fraction of a day: 18:00 is 0.75, hence 39879.75.
    EXPECT_DOUBLE_EQ(q_.Value(1).number, 39879.75);
    EXPECT_EQ(q_.AsString("d"), "2009.03.07");
    EXPECT_EQ(q_.AsString("dt"), "2009.03.07 18:00:00");
    // AsInteger of a date keeps only the whole day number.
    EXPECT_EQ(q_.AsInteger("d"), 39879);
    EXPECT_EQ(q_.AsString("s"), "w cudzysłowie");
    EXPECT_EQ(columns[3].type, DbType::Blob);
    EXPECT_EQ(q_.AsString("b"), "źdźbło");
    EXPECT_EQ(columns[4].type, DbType::Double);
    EXPECT_DOUBLE_EQ(q_.AsDouble("f"), 1.25);
    // AsInteger of 1.25 drops the fraction and gives 1.
    EXPECT_EQ(q_.AsInteger("f"), 1);
    EXPECT_EQ(q_.AsInteger("si"), 2);
}

TEST_F(QueryTest, SendsTheTextUnchangedWhenParameterCheckIsOff) {
    // With the parameter check off, the text goes to the server as written, so :y inside the block
    // is not taken for a parameter.
    q_.SetParamCheck(false);
    q_.SetSql(
        "execute block returns (x integer) as declare y integer = 2; "
        "begin x = :y * 3; suspend; end");
    q_.Open();
    EXPECT_EQ(q_.AsInteger("x"), 6);
    // Switched back on, so the next statement's :t is bound as a parameter again.
    q_.SetParamCheck(true);
    q_.SetSql("select count(*) as c from mat_typ where typ=:t");
    q_.ParamText("t", "WZ");
    q_.Open();
    EXPECT_EQ(q_.AsInteger("c"), 1);
}

}  // namespace
}  // namespace zz::test
