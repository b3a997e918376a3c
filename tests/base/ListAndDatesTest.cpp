/*
 * Checks the case-insensitive wildcard matcher, the file and folder listings that use it, the day
 * numbers of YYYYMMDD texts and the text of the last system error. Listings are compared after
 * sorting, since their order is not checked.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FilesFixture.h"
#include "base/Error.h"
#include "base/Wildcard.h"
#include "tests/support/common/ExpectError.h"

namespace zz::testing_files {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(Wildcard, MasksIgnoreCase) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    // Case folding covers Polish letters too. '?' takes one whole character, so "żółw" matches
    // "?ółw" although 'ż' is two bytes in UTF-8. "*.*" needs no dot in the name, and an empty name
    // never matches '?'.
    const Case cases[] = {
        {"faktura.PHP", "*.php", true},
        {"plugin.dll", "*.DLL", true},
        {"plugin.dll.bak", "*.dll", false},
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"Źródło.txt", "źr*", true},
        {"żółw", "?ółw", true},
        {"README", "*.*", true},
        {"x", "*", true},
        {"abc", "a*c*", true},
        {"abc", "a*d", false},
        {"", "?", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
    }
}

TEST_F(FilesTest, ListFilesAndFolders) {
    const std::string dir = root_ + "/plugins";
    fs::create_directories(dir + "/Sub.php");
    fs::create_directories(dir + "/inna");
    WriteFile(dir + "/faktura.dll");
    WriteFile(dir + "/Oferta.PHP");
    WriteFile(dir + "/.ukryty.php");

    // Hidden files are listed. ListFiles returns files only and ListFolders folders only, so
    // "Sub.php" matches *.php only as a folder. A trailing slash on the folder makes no
    // difference.
    EXPECT_EQ(Sorted(ListFiles(dir, "*.php")),
              (std::vector<std::string>{".ukryty.php", "Oferta.PHP"}));
    EXPECT_EQ(Sorted(ListFiles(dir + "/", "*")),
              (std::vector<std::string>{".ukryty.php", "Oferta.PHP", "faktura.dll"}));
    EXPECT_EQ(Sorted(ListFolders(dir, "*")), (std::vector<std::string>{"Sub.php", "inna"}));
    EXPECT_EQ(ListFolders(dir, "*.PHP"), std::vector<std::string>{"Sub.php"});
    EXPECT_TRUE(ListFiles(dir, "*.so").empty());
    // A missing folder, or one holding only a subfolder, lists no files.
    EXPECT_TRUE(ListFiles(root_ + "/brak", "*").empty());

    fs::create_directories(root_ + "/only/a");
    EXPECT_TRUE(ListFiles(root_ + "/only", "*").empty());
}

// Days count from 30 December 1899 as day 0, so 31 December is 1, earlier days are negative and 29
// February 2024 is 45351. An empty text also gives 0.
TEST(YmdToDate, DayCountsFrom30December1899) {
    EXPECT_EQ(YmdToDate(""), 0.0);
    EXPECT_EQ(YmdToDate("18991230"), 0.0);
    EXPECT_EQ(YmdToDate("18991231"), 1.0);
    EXPECT_EQ(YmdToDate("19000101"), 2.0);
    EXPECT_EQ(YmdToDate("20240229"), 45351.0);
    EXPECT_EQ(YmdToDate("18991229"), -1.0);
}

TEST(YmdToDate, BadTexts) {
    auto message = [](const std::string& text) { return test::ErrorOf([&] { YmdToDate(text); }); };
    // A text whose length is not eight gets the message ending in a full stop. An eight-character
    // text that is no valid date gets the same start followed by ": " and a non-empty reason.
    EXPECT_EQ(message("2024023"), "Błąd konwersji [2024023] na TDateTime.");
    EXPECT_EQ(message("202402301"), "Błąd konwersji [202402301] na TDateTime.");
    for (const std::string bad :
         {"20240230", "20231301", "20230100", "2023ab01", "00000101", "2023ą101", " 2023010"}) {
        const std::string got = message(bad);
        const std::string prefix = "Błąd konwersji [" + bad + "] na TDateTime: ";
        EXPECT_EQ(got.rfind(prefix, 0), 0u) << got;
        EXPECT_GT(got.size(), prefix.size()) << got;
    }
}

// SystemErrorText follows errno and matches strerror for it.
TEST(SystemErrorText, TextOfTheLastError) {
    errno = ENOENT;
    EXPECT_EQ(SystemErrorText(), std::strerror(ENOENT));
}

}  // namespace
}  // namespace zz::testing_files
