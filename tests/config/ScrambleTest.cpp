#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "config/Config.h"

namespace zz {
namespace {

constexpr int K = ZAVUZADA_PASSWORD_OFFSET;

std::string Padded(std::string s) {
    s.resize(20, ' ');
    return s;
}

TEST(Scramble, StoredFormFollowsTheRule) {
    // Position i (from 1) gets +i+K; pairs 1-2 .. 17-18 trade places.
    const std::string plain = "abcdefghijklmnopqrst";
    std::string expected(20, '\0');
    for (int i = 1; i <= 20; ++i) {
        const int target = (i <= 18) ? (i % 2 == 1 ? i + 1 : i - 1) : i;
        expected[target - 1] = static_cast<char>((plain[i - 1] + i + K) & 0xFF);
    }
    EXPECT_EQ(ScramblePassword(plain), expected);
}

TEST(Scramble, RoundTripPadsToTwentyAndCutsLongerTexts) {
    std::string high;
    for (int b = 128; b < 148; ++b) {
        high += static_cast<char>(b);
    }
    const std::string cases[] = {
        "",
        "a",
        "tajne",
        "Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9",  // Polish letters in Windows-1250
        high,
        std::string("\xff\xfe\xfd\x80\x81", 5),
        "12345678901234567890",
    };
    for (const std::string& p : cases) {
        const std::string stored = ScramblePassword(p);
        ASSERT_EQ(stored.size(), 20u);
        EXPECT_EQ(UnscramblePassword(stored), Padded(p));
    }
    EXPECT_EQ(UnscramblePassword(ScramblePassword("1234567890123456789012345")),
              "12345678901234567890");
}

TEST(Scramble, ShortStoredValueUsesOnlyItsOwnBytes) {
    const std::string stored = ScramblePassword("abcdefgh").substr(0, 5);
    const std::string plain = UnscramblePassword(stored);
    ASSERT_EQ(plain.size(), 5u);
    // The first four bytes form two whole pairs and come back.
    EXPECT_EQ(plain.substr(0, 4), "abcd");
    EXPECT_EQ(UnscramblePassword(""), "");
}

// What --set-password and the settings refuse: a password that config.ini
// would not give back whole.
// A printable password (Windows-1250 bytes) one of whose bytes scrambles to a
// line end or a zero byte; empty when the offset gives none.
std::string UnstorablePassword() {
    for (int position = 1; position <= 20; ++position) {
        for (const int stored : {0, 10, 13}) {  // zero, LF, CR
            const int byte = (stored - position - K) & 0xFF;
            if (byte > 32 && byte != 127) {
                return std::string(static_cast<std::size_t>(position - 1), 'a') +
                       static_cast<char>(byte);
            }
        }
    }
    return "";
}

TEST(Scramble, PasswordThatCannotBeStoredWholeIsNamed) {
    const std::string unstorable = UnstorablePassword();
    struct Case {
        std::string password;  // UTF-8
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"tajne", std::nullopt},
        {"Zażółć gęślą jaźń 12", std::nullopt},  // 20 characters of Windows-1250
        {"hasło z\tznakiem", std::nullopt},
        {"Zażółć gęślą jaźń 123", "Hasło ma 21 znaków, a zapisać można najwyżej 20"},
        {"1234567890123456789012345", "Hasło ma 25 znaków, a zapisać można najwyżej 20"},
        {"пароль", "Hasło zawiera znaki spoza strony kodowej Windows-1250"},
        {"tajne☃", "Hasło zawiera znaki spoza strony kodowej Windows-1250"},
        {" tajne",
         "Hasło zaczyna się lub kończy spacją albo znakiem sterującym, które program "
         "pomija"},
        {"tajne ",
         "Hasło zaczyna się lub kończy spacją albo znakiem sterującym, które program "
         "pomija"},
        {unstorable.empty() ? "" : FromCp1250(unstorable),
         unstorable.empty() ? std::optional<std::string>()
                            : "Hasła nie można zapisać w pliku config.ini (jego zaszyfrowana "
                              "postać zawiera znak końca "
                              "wiersza lub bajt zerowy)"},
    };
    ASSERT_FALSE(unstorable.empty()) << "no such byte for this offset; the case checks nothing";
    for (const Case& c : cases) {
        EXPECT_EQ(PasswordStoreProblem(c.password), c.problem) << c.password;
    }
}

}  // namespace
}  // namespace zz
