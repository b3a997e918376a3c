#include <gtest/gtest.h>

#include "base/Encoding.h"

namespace zz {
namespace {

// "Zażółć gęślą jaźń" as Windows-1250 bytes.
const std::string kPangramCp1250 = "Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1";
const std::string kPangram = "Zażółć gęślą jaźń";

TEST(Encoding, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const std::string utf8 = FromCp1250(all);
    EXPECT_EQ(ToCp1250(utf8), all);
    EXPECT_EQ(Cp1250Length(utf8), 256u);
}

TEST(Encoding, PolishLettersAndUndefinedBytes) {
    EXPECT_EQ(FromCp1250(kPangramCp1250), kPangram);
    EXPECT_EQ(ToCp1250(kPangram), kPangramCp1250);
    EXPECT_EQ(FromCp1250("\x80\xa5\xa3"), "€ĄŁ");
    // The five undefined bytes become the C1 code points of the same value.
    EXPECT_EQ(FromCp1250("\x81\x83\x88\x90\x98"), "\u0081\u0083\u0088\u0090\u0098");
}

TEST(Encoding, CharactersWithoutWindows1250FormAndStrayBytes) {
    EXPECT_EQ(ToCp1250("a€b"),
              "a\x80"
              "b");
    EXPECT_EQ(ToCp1250("日本"), "??");
    EXPECT_EQ(ToCp1250("x\xb9y"), "x\xb9y");      // stray byte kept as it is
    EXPECT_EQ(ToCp1250("\xc5"), "\xc5");          // cut sequence at the end
    EXPECT_EQ(ToCp1250("\xc0\x80"), "\xc0\x80");  // overlong form is not a character
}

TEST(Encoding, LengthsAndCutsCountWindows1250Characters) {
    EXPECT_EQ(Cp1250Length(kPangram), 17u);
    EXPECT_EQ(Cp1250Length("日本"), 2u);
    EXPECT_EQ(Cp1250Left(kPangram, 6), "Zażółć");
    EXPECT_EQ(Cp1250Left(kPangram, 100), kPangram);
    EXPECT_EQ(Cp1250Left("ąb", 0), "");

    const auto pieces = Cp1250Split("ąęśćż", 2);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], "ąę");
    EXPECT_EQ(pieces[1], "ść");
    EXPECT_EQ(pieces[2], "ż");
    EXPECT_TRUE(Cp1250Split("", 5).empty());
}

TEST(Encoding, UpperCaseAndTrim) {
    EXPECT_EQ(UpperCase("-f"), "-F");
    EXPECT_EQ(UpperCase(kPangram), "ZAŻÓŁĆ GĘŚLĄ JAŹŃ");
    EXPECT_EQ(UpperCase("ß日"), "ß日");

    EXPECT_EQ(Trim(" \t\r\n a b \x01"), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(TrimRight("  ą  "), "  ą");
}

}  // namespace
}  // namespace zz
