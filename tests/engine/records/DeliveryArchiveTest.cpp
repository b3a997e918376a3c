// The kept copies of deliveries: a prune removes the days older than
// archivedays and nothing else, and a copy that was altered is not sent again.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "config/Config.h"
#include "engine/records/DeliveryArchive.h"
#include "tests/support/common/ExpectError.h"
#include "tests/support/peers/TempFolder.h"

namespace zz::test {
namespace {

namespace fs = std::filesystem;

std::string DayBefore(int days) {
    const std::time_t when = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

class DeliveryArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ZAVUZADA_HOME", home_.Path().c_str(), 1);
        SetArchiveDays(kDefaultArchiveDays);
    }
    static void SetArchiveDays(int days) {
        ConfigValues values = AppConfig().Values();
        values.archivedays = days;
        AppConfig().SetValues(values);
    }
    // A copy of `bytes` bytes made `age` days ago, as attempt id.
    static void Copy(int age, int id, std::size_t bytes) {
        const std::string dir = GetArchiveDir() + DayBefore(age) + "/" + std::to_string(id) + "/";
        fs::create_directories(dir);
        std::ofstream(dir + kKeptMessageName, std::ios::binary) << std::string(bytes, 'x');
    }

    TempFolder home_{"zz-archive"};
};

TEST_F(DeliveryArchiveTest, APruneRemovesTheDaysOlderThanArchiveDaysAndCountsTheRest) {
    struct Case {
        int days;
        std::vector<int> stay;  // ages of the copies that stay, of 0, 1, 29, 30, 400
    };
    const Case cases[] = {{30, {0, 1, 29}}, {1, {0}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("archivedays=" + std::to_string(c.days));
        fs::remove_all(GetArchiveDir());
        for (int age : {0, 1, 29, 30, 400}) {
            Copy(age, 100 + age, 10);
        }
        fs::create_directories(GetArchiveDir() + "notatki");  // not a day: not ours to remove
        const PruneResult result = PruneArchive(c.days, [] { return true; });
        EXPECT_TRUE(result.finished);
        std::vector<int> stay;
        for (int age : {0, 1, 29, 30, 400}) {
            if (fs::exists(GetArchiveDir() + DayBefore(age))) {
                stay.push_back(age);
            }
        }
        EXPECT_EQ(stay, c.stay);
        EXPECT_TRUE(fs::exists(GetArchiveDir() + "notatki"));
        EXPECT_EQ(result.removedFiles, static_cast<std::int64_t>(5 - c.stay.size()));
        EXPECT_EQ(result.keptBytes, static_cast<std::int64_t>(10 * c.stay.size()));
        EXPECT_EQ(KeptBytes(), result.keptBytes);
    }
}

TEST_F(DeliveryArchiveTest, APruneToldToStopStopsAndLeavesTheRestForLater) {
    for (int id = 1; id <= 5; ++id) {
        Copy(100, id, 1);
    }
    // Stopped part way: the walk reads 10 entries, then 3 removals.
    int calls = 0;
    const PruneResult stopped = PruneArchive(30, [&calls] { return ++calls <= 13; });
    EXPECT_FALSE(stopped.finished);
    EXPECT_EQ(stopped.removedFiles, 3);
    const PruneResult rest = PruneArchive(30, [] { return true; });
    EXPECT_TRUE(rest.finished);
    EXPECT_EQ(rest.removedFiles, 2);
    EXPECT_FALSE(fs::exists(GetArchiveDir() + DayBefore(100)));
}

TEST_F(DeliveryArchiveTest, ACopyIsReadBackOnlyWhileItMatchesItsSha256) {
    const KeptCopy copy = KeepMessage(NewKeptCopyName(7), "Subject: x\r\n\r\ntekst\r\n");
    ASSERT_TRUE(IsKept(copy.name));
    EXPECT_EQ(CheckedKeptFiles(copy.name, copy.sha256), std::vector<std::string>{kKeptMessageName});
    std::ofstream(KeptCopyDir(copy.name) + kKeptMessageName, std::ios::app) << "dopisek";
    EXPECT_ZZ_ERROR(CheckedKeptFiles(copy.name, copy.sha256),
                    "Zachowana kopia " + copy.name + " różni się od wysłanej (SHA-256 " +
                        copy.sha256 + "): nie zostanie wysłana");
    SetArchiveDays(0);
    EXPECT_EQ(NewKeptCopyName(8), "") << "nothing is kept";
}

// The name comes from a table other programs can write: only the archive's
// own form names a copy, so a row can never send a file from elsewhere.
TEST_F(DeliveryArchiveTest, OnlyTheArchivesOwnNamesNameACopy) {
    fs::create_directories(GetArchiveDir() + "20260101/7");
    fs::create_directories(home_.Path() + "etc");
    for (const char* name : {"20260101/../../etc/", "../etc/", "20260101/7", "2026010/7/",
                             "20260101//", "/etc/", "20260101/7/../"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsKeptCopyName(name));
        EXPECT_FALSE(IsKept(name));
        EXPECT_ZZ_ERROR(CheckedKeptFiles(name, "ab"), "Nieprawidłowa nazwa zachowanej kopii [" +
                                                          std::string(name) +
                                                          "]: nie zostanie wysłana");
    }
    EXPECT_TRUE(IsKept("20260101/7/"));
}

}  // namespace
}  // namespace zz::test
