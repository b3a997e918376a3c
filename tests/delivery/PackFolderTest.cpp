/*
 * Checks PackFolder, which packs the plain files at the top level of a folder into one zip archive
 * named by ArchiveName and removes the originals, along with the helpers ArchiveName and
 * NextArchiveSecond. Every test writes files into the folder that the DeliveryTest fixture gives
 * through Dir(). It then calls PackFolder and inspects what is left, what the fixture's log holds
 * and what the archive contains. ReadArchive reads the archive back through libzip. CentralNames
 * scans the raw bytes of the archive, so the stored names and flags can be checked without libzip
 * converting them.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "base/Error.h"
#include "base/WorkDirs.h"
#include "delivery/PackFolder.h"
#include "tests/delivery/DeliveryFixture.h"
#include "tests/support/common/ExpectError.h"

namespace zz::delivery_test {
namespace {

// Holds one archive entry as read back. A method of -1 means the entry's stat was never taken.
struct Entry {
    std::string bytes;
    int method = -1;
};

// Reads every entry back (name -> content and compression method).
std::map<std::string, Entry> ReadArchive(const std::string& path) {
    std::map<std::string, Entry> entries;
    int code = 0;
    // ZIP_CHECKCONS makes libzip also check the archive's consistency, so a malformed archive
    // fails here and the assertion prints libzip's error code.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    EXPECT_NE(archive, nullptr) << "zip_open error " << code;
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, i, 0, &st);
        Entry entry;
        entry.method = st.comp_method;
        // The string is sized to the entry before reading so that zip_fread writes straight into
        // its buffer.
        entry.bytes.resize(st.size);
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        // An empty entry is opened and closed without a read. The test needs only the zero size
        // and the method.
        if (st.size > 0) {
            EXPECT_EQ(zip_fread(file, entry.bytes.data(), st.size),
                      static_cast<zip_int64_t>(st.size));
        }
        zip_fclose(file);
        // Entries are keyed by their stored name, so two entries with the same name would leave
        // only the later one.
        entries[st.name] = entry;
    }
    zip_close(archive);
    return entries;
}

// Returns the folder's contents as a set, so the checks do not depend on the order ListFiles
// returns.
std::set<std::string> Names(const std::string& dir) {
    auto list = ListFiles(dir, "*");
    return {list.begin(), list.end()};
}

using PackFolderTest = DeliveryTest;

TEST_F(PackFolderTest, ArchiveNameIsDokumentyWithLocalTime) {
    // Forces TZ to UTC so that ArchiveName's local time is predictable. The old value is saved, or
    // its absence noted, so it can be restored or unset afterwards.
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 1706711130 is 1704067200 (2024-01-01 00:00 UTC) plus 30 days (2592000 s) plus 14:25:30
    // (51930 s), which formats as 20240131_142530.
    EXPECT_EQ(ArchiveName(1706711130), "Dokumenty_20240131_142530.zip");
    EXPECT_EQ(ArchiveName(1704067205), "Dokumenty_20240101_000005.zip");
    oldTz ? ::setenv("TZ", saved.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();
}

TEST_F(PackFolderTest, ThreeFilesBecomeOneArchiveWithBareEntries) {
    const std::string text(20000, 'a');
    // These bytes are expected not to shrink under deflate, so the packer must store them; the
    // empty file is also stored.
    const std::string noise = NoiseBytes(5000, 7);
    WriteFile(Dir() + "faktura.txt", text);
    WriteFile(Dir() + "dane.bin", noise);
    WriteFile(Dir() + "pusty.txt", "");

    PackFolder(Dir());

    const auto left = Names(Dir());
    ASSERT_EQ(left.size(), 1u);
    const std::string archive = *left.begin();
    EXPECT_TRUE(std::regex_match(archive, std::regex(R"(Dokumenty_\d{8}_\d{6}\.zip)"))) << archive;

    auto entries = ReadArchive(Dir() + archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries["faktura.txt"].bytes, text);
    EXPECT_EQ(entries["dane.bin"].bytes, noise);
    EXPECT_EQ(entries["pusty.txt"].bytes, "");
    EXPECT_EQ(entries["faktura.txt"].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries["dane.bin"].method, ZIP_CM_STORE) << "deflate would make it larger";
    EXPECT_EQ(entries["pusty.txt"].method, ZIP_CM_STORE);

    // The log shows an "L" line when packing starts and an "S" line when it succeeds.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"L Pakowanie folderu " + Dir(),
                                                    "S Folder spakowany poprawnie"}));
}

// PackFolder leaves subfolders alone, so packing the parent does not touch the second folder. The
// two calls fall in the same second, and NextArchiveSecond must give them distinct names.
TEST_F(PackFolderTest, ArchivesPackedInOneSecondGetDifferentNames) {
    // Two jobs for one FTP folder: equal names would overwrite each other there.
    const std::string second = Dir() + "drugi/";
    std::filesystem::create_directories(second);
    WriteFile(Dir() + "a.txt", "pierwszy");
    WriteFile(second + "b.txt", "drugi");

    PackFolder(Dir());
    PackFolder(second);

    const auto first = Names(Dir());
    const auto other = Names(second);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_NE(*first.begin(), *other.begin());
}

// With no files, the archive file is created but nothing is added, so it has zero bytes. The error
// is logged as an "R" line with the prefix, and no success line is written.
TEST_F(PackFolderTest, EmptyFolderFailsWithZeroByteArchive) {
    EXPECT_ZZ_ERROR(PackFolder(Dir()), "archiwum zip o wielkości 0B");
    EXPECT_NE(AllLog().find("R TExportJob Błąd pakowania folderu archiwum zip o wielkości 0B"),
              std::string::npos)
        << AllLog();
    EXPECT_EQ(AllLog().find("spakowany"), std::string::npos);
    // The archive file was created before anything was added, and stays.
    const auto left = Names(Dir());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(Dir() + *left.begin()), 0u);
}

// Only plain visible files are packed. The dot-file is deleted without being packed, and the
// subfolder and its contents stay untouched.
TEST_F(PackFolderTest, SubfolderStaysHiddenFileIsDeletedUnpacked) {
    WriteFile(Dir() + "dok.txt", "dokument");
    WriteFile(Dir() + ".ukryty", "hidden");
    std::filesystem::create_directory(Dir() + "pod");
    WriteFile(Dir() + "pod/wewnatrz.txt", "inner");

    PackFolder(Dir());

    const auto left = Names(Dir());
    ASSERT_EQ(left.size(), 1u);
    auto entries = ReadArchive(Dir() + *left.begin());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries["dok.txt"].bytes, "dokument");
    EXPECT_FALSE(std::filesystem::exists(Dir() + ".ukryty"));
    EXPECT_EQ(ReadFile(Dir() + "pod/wewnatrz.txt"), "inner");
}

// An earlier archive in the folder is just another file. The new archive gets a current name, so
// it does not clash with the year-2000 name it swallows.
TEST_F(PackFolderTest, EarlierArchiveIsPackedLikeAnyFile) {
    WriteFile(Dir() + "Dokumenty_20000101_000000.zip", "old archive");
    WriteFile(Dir() + "nowy.txt", "new");
    PackFolder(Dir());
    const auto left = Names(Dir());
    ASSERT_EQ(left.size(), 1u);
    auto entries = ReadArchive(Dir() + *left.begin());
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries["Dokumenty_20000101_000000.zip"].bytes, "old archive");
}

// The error text is the bare cause, while the log line adds the "Błąd pakowania folderu" prefix.
// No file is removed when packing fails midway, not even the ones read before the failing one.
TEST_F(PackFolderTest, FailureLeavesEveryFileInPlaceAndRaisesTheCauseAlone) {
    WriteFile(Dir() + "a.txt", "first");
    WriteFile(Dir() + "b.txt", "second");
    // Looks like a plain file but fails on reading (EIO at offset 0).
    ASSERT_EQ(::symlink("/proc/self/mem", (Dir() + "c.dat").c_str()), 0);

    std::string message;
    try {
        PackFolder(Dir());
        FAIL() << "no error";
    } catch (const Error& e) {
        message = e.what();
    }
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find("Błąd pakowania"), std::string::npos) << message;
    EXPECT_NE(AllLog().find("R TExportJob Błąd pakowania folderu " + message), std::string::npos)
        << AllLog();
    EXPECT_EQ(ReadFile(Dir() + "a.txt"), "first");
    EXPECT_EQ(ReadFile(Dir() + "b.txt"), "second");
    EXPECT_TRUE(std::filesystem::is_symlink(Dir() + "c.dat"));
}

TEST_F(PackFolderTest, MissingFolderFailsWithTheFileSystemMessage) {
    const std::string missing = Dir() + "nie-ma/";
    EXPECT_ZZ_ERROR_HAS(PackFolder(missing), "No such file or directory");
}

// The raw name and the general purpose flags of every central directory entry.
std::map<std::string, unsigned> CentralNames(const std::string& archive) {
    const std::string bytes = ReadFile(archive);
    std::map<std::string, unsigned> names;
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4))
        names[bytes.substr(at + 46, u16(at + 28))] = u16(at + 8);
    return names;
}

TEST_F(PackFolderTest, EntryNamesAreUtf8WithTheirFlag) {
    WriteFile(Dir() + "zamówienie ąę.txt", "utf-8 na dysku");
    // The name is written to disk in Windows-1250. The archive must hold it as UTF-8 with the flag
    // set, while the file's content is kept byte for byte (see the last check).
    WriteFile(Dir() + ToCp1250("faktura Łódź.txt"), "windows-1250 na dysku");
    WriteFile(Dir() + "plain.txt", "ascii");
    PackFolder(Dir());
    const auto files = ListFiles(Dir(), "*");
    ASSERT_EQ(files.size(), 1u);
    const auto names = CentralNames(Dir() + files[0]);
    // Bit 11 of the general-purpose flags marks the entry's name as UTF-8.
    constexpr unsigned kUtf8Flag = 1u << 11;
    ASSERT_EQ(names.size(), 3u);
    ASSERT_TRUE(names.count("zamówienie ąę.txt"));
    EXPECT_TRUE(names.at("zamówienie ąę.txt") & kUtf8Flag);
    ASSERT_TRUE(names.count("faktura Łódź.txt"));
    EXPECT_TRUE(names.at("faktura Łódź.txt") & kUtf8Flag);
    EXPECT_TRUE(names.count("plain.txt"));
    EXPECT_EQ(ReadArchive(Dir() + files[0])["faktura Łódź.txt"].bytes, "windows-1250 na dysku");
}

// NextArchiveSecond returns a second later than `last` and stores it back into `last`. If the
// clock is ahead, its reading is used (1005 after one read). If the clock equals `last`, it reads
// again until the clock moves (1001 after three reads). If the clock is behind, it returns last+1
// without waiting (1001 after one read, or after the second read when the clock drops to 999 while
// waiting).
TEST_F(PackFolderTest, ArchiveSecondNeverRepeatsAndNeverWaitsForAClockThatWentBack) {
    struct Case {
        const char* name;
        std::time_t last;
        std::vector<std::time_t> clock;  // successive readings
        std::time_t expected;
        std::size_t readings;
    };
    const Case cases[] = {
        {"clock ahead", 1000, {1005}, 1005, 1},
        {"same second waits for the next", 1000, {1000, 1000, 1001}, 1001, 3},
        {"clock an hour back", 1000, {1000 - 3600}, 1001, 1},
        {"clock goes back while waiting", 1000, {1000, 999}, 1001, 2},
    };
    for (const auto& c : cases) {
        std::time_t last = c.last;
        std::size_t read = 0;
        // The fake clock returns the readings in order and repeats the last one once they run out.
        // `read` counts the calls.
        const std::time_t got = NextArchiveSecond(
            last, [&] { return c.clock.at(std::min(read++, c.clock.size() - 1)); });
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(last, c.expected) << c.name;
        EXPECT_EQ(read, c.readings) << c.name;
    }
}

}  // namespace
}  // namespace zz::delivery_test
