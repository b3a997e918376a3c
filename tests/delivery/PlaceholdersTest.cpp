/*
 * Tests ReplacePlaceholders, which fills <NAME> markers in any letter case from the job and
 * document data of a TGenerateInfo, and FormatMailDate, which writes a day count as dd.mm.yyyy.
 * The fixture fills one info object with fixed Polish values. A table of cases then covers firm,
 * contractor and document markers, repeats, unknown or unclosed markers, and a value that itself
 * holds markers.
 */
#include "delivery/MailPlaceholders.h"
#include "tests/delivery/DeliveryFixture.h"

namespace zz::delivery_test {
namespace {

struct Case {
    const char* name;
    std::string text;
    std::string expected;
};

class PlaceholdersTest : public ::testing::Test {
protected:
    void SetUp() override {
        info_ = NewInfo("/tmp/x/");
        TJobInfo& job = info_->JobInfo;
        SetField(job.FrmLogo, "ZAKŁAD");
        SetField(job.FrmNazwa,
                 "Firma <KONNAZWA> i <frmlogo>");  // a later and an earlier placeholder
        SetField(job.FrmAdres, "Łódź, ul. Długa 1");
        SetField(job.FrmIdent, "725-000-00-00");
        SetField(job.FrmMiejsc, "Łódź");
        SetField(job.FrmKod, "90-001");
        SetField(job.FrmUlica, "Długa 1");
        SetField(job.KonLogo, "ODB1");
        SetField(job.KonNazwa, "Odbiorca Żółty");
        SetField(info_->ExDok.Oew.Dokument, "FV/12/2024");
        info_->ExDok.Oew.Data = 45322;  // 2024-01-31
    }
    std::unique_ptr<TGenerateInfo> info_;
};

TEST_F(PlaceholdersTest, TableOfCases) {
    // Unknown names such as <INNY>, and a "<" with no closing ">", are left exactly as written.
    const Case cases[] = {
        {"short name after firmy", "Dokumenty od firmy <FRMLOGO>", "Dokumenty od firmy ZAKŁAD"},
        {"any letter case", "od <frmlogo> / <FrmKod>", "od ZAKŁAD / 90-001"},
        {"twice", "<KONLOGO>-<KONLOGO>", "ODB1-ODB1"},
        {"value with a later placeholder gets it filled, an earlier one stays", "<FRMNAZWA>",
         "Firma Odbiorca Żółty i <frmlogo>"},
        {"no placeholders", "Zwykły tekst <INNY>", "Zwykły tekst <INNY>"},
        {"all firm fields", "<FRMADRES>|<FRMIDENT>|<FRMMIEJSC>|<FRMULICA>",
         "Łódź, ul. Długa 1|725-000-00-00|Łódź|Długa 1"},
        {"document", "<DOKSYMBOL> z dnia <dokdata>", "FV/12/2024 z dnia 31.01.2024"},
        {"unfinished", "<DOKSYMBOL", "<DOKSYMBOL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplacePlaceholders(c.text, *info_), c.expected) << c.name;
}

// For classes L and N, the symbol and date come from Dza and Ofe. Oew is zeroed to show it is not
// read. 45323 is 01.02.2024 and 36526 is 01.01.2000.
TEST_F(PlaceholdersTest, DocumentOfClassLAndNComesFromItsOwnHeader) {
    info_->ExDok.DokKlasa = ZZ_KLASA_L;
    std::memset(&info_->ExDok.Oew, 0, sizeof info_->ExDok.Oew);
    SetField(info_->ExDok.Dza.Dokument, "ZD/7");
    info_->ExDok.Dza.Data = 45323;
    EXPECT_EQ(ReplacePlaceholders("<DOKSYMBOL> <DOKDATA>", *info_), "ZD/7 01.02.2024");

    info_->ExDok.DokKlasa = ZZ_KLASA_N;
    SetField(info_->ExDok.Ofe.Dokument, "OF/3");
    info_->ExDok.Ofe.Data = 36526;
    EXPECT_EQ(ReplacePlaceholders("<DOKSYMBOL> <DOKDATA>", *info_), "OF/3 01.01.2000");
}

// Day 0 is 30.12.1899, and the fraction (time of day) is dropped. Day 60 is 28.02.1900, because
// 1900 has no 29 February.
TEST(MailDateTest, ZeroAndOrdinaryDates) {
    EXPECT_EQ(FormatMailDate(0), "30.12.1899");
    EXPECT_EQ(FormatMailDate(45322), "31.01.2024");
    EXPECT_EQ(FormatMailDate(45322.75), "31.01.2024");
    EXPECT_EQ(FormatMailDate(60), "28.02.1900");
}

}  // namespace
}  // namespace zz::delivery_test
