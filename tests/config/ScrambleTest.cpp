#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zz
