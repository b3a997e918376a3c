/*
 * Tests where the program, plugin, PHP and temporary folders resolve, and how working folders get
 * made under the temporary folder. The program folder follows the fixture's root, and the
 * temporary folder is created on first request. CreateGenDir makes an empty folder named with
 * eight uppercase hex characters. A name clash grows the name by eight more, a path reaching 255
 * characters is refused, and a failed creation reports its path. Script feeds fixed characters to
 * CreateGenDirWith so clashes can be forced.
 */
#include <sys/stat.h>

#include <regex>
#include <set>

#include "FilesFixture.h"
#include "base/Error.h"
#include "base/WorkDirsTesting.h"
#include "tests/support/common/ExpectError.h"

namespace zz::testing_files {
namespace {

namespace fs = std::filesystem;

// The shared position lets copies of the lambda keep counting, cycling through chars:
// "AAAAAAAABBBBBBBB" gives eight A, then eight B.
std::function<char()> Script(const std::string& chars) {
    auto pos = std::make_shared<std::size_t>(0);
    return [chars, pos] { return chars[(*pos)++ % chars.size()]; };
}

TEST_F(FilesTest, ProgramFolders) {
    EXPECT_EQ(GetAppDir(), root_ + "/");
    UseAppDir(root_);  // the slash is added
    EXPECT_EQ(GetAppDir(), root_ + "/");
    EXPECT_EQ(GetPluginsDir(), root_ + "/plugins/");
    EXPECT_EQ(GetPhpDir(), root_ + "/php/");
    EXPECT_FALSE(fs::exists(root_ + "/TMP"));
    EXPECT_EQ(GetTmpDir(), root_ + "/TMP/");
    EXPECT_TRUE(fs::is_directory(root_ + "/TMP"));

    ::unsetenv("ZAVUZADA_HOME");
    // With the variable unset, the program folder is the folder of the running executable.
    const std::string exeDir = fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(GetAppDir(), exeDir);
}

TEST_F(FilesTest, WorkingFolderHasEightRandomHexCharacters) {
    static const std::regex name(R"(^[0-9A-F]{8}/$)");
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string dir = CreateGenDir();
        ASSERT_EQ(dir.rfind(root_ + "/TMP/", 0), 0u) << dir;
        // Skipping root_ plus "/TMP/" (5 characters) leaves the name and its slash.
        EXPECT_TRUE(std::regex_match(dir.substr(root_.size() + 5), name)) << dir;
        EXPECT_TRUE(fs::is_directory(dir));
        EXPECT_TRUE(fs::is_empty(dir));
        seen.insert(dir);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST_F(FilesTest, ClashGrowsTheNameByEightMoreCharacters) {
    fs::create_directories(root_ + "/TMP/AAAAAAAA");
    const std::string dir = workdirs_testing::CreateGenDirWith(Script("AAAAAAAABBBBBBBB"));
    EXPECT_EQ(dir, root_ + "/TMP/AAAAAAAABBBBBBBB/");
    EXPECT_TRUE(fs::is_directory(dir));
}

// An existing program folder whose path, trailing slash included, has n characters.
std::string AppDirOfLength(const std::string& root, std::size_t n) {
    std::string dir = root + "/";
    while (dir.size() < n) {
        const std::size_t left = n - dir.size();
        std::size_t part = std::min<std::size_t>(left - 1, 100);
        // A remainder of one would need an empty name: with 102 left, part 100 becomes 99, leaving
        // 2 for "d/".
        if (left - part - 1 == 1) {
            --part;  // never leave room for an empty name
        }
        dir += std::string(part, 'd') + "/";
    }
    fs::create_directories(dir);
    return dir;
}

TEST_F(FilesTest, PathOf255CharactersIsRefused) {
    // Temporary folder of 245 characters: the working folder has 254.
    UseAppDir(AppDirOfLength(root_, 241));
    // 241 plus "TMP/" gives 245, and a working folder adds 8 plus a slash, giving 254.
    ASSERT_EQ(GetTmpDir().size(), 245u);
    EXPECT_EQ(CreateGenDir().size(), 254u);
    // A clash that grows the name past the limit is refused.
    fs::create_directories(GetTmpDir() + "AAAAAAAA");
    // Every name is AAAAAAAA, so it clashes, and the grown name would give 245 + 16 + 1 = 262.
    EXPECT_EQ(test::ErrorOf([] { workdirs_testing::CreateGenDirWith(Script("A")); }),
              "GenDir wiekszy niż 255");

    // Temporary folder of 246 characters: 246 + 8 + 1 = 255, every job fails.
    UseAppDir(AppDirOfLength(root_ + "/x", 242));
    ASSERT_EQ(GetTmpDir().size(), 246u);
    EXPECT_EQ(test::ErrorOf([] { CreateGenDir(); }), "GenDir wiekszy niż 255");
    // The refusal happens before any folder is created.
    EXPECT_TRUE(fs::is_empty(GetTmpDir()));
}

TEST_F(FilesTest, FolderThatCannotBeCreated) {
    WriteFile(root_ + "/TMP");  // a file where the temporary folder belongs
    EXPECT_EQ(test::ErrorOf([] { workdirs_testing::CreateGenDirWith(Script("0123456789")); }),
              "Błąd tworzenia GenDir, Path=[" + root_ + "/TMP/01234567/]");
}

}  // namespace
}  // namespace zz::testing_files
