#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "FilesFixture.h"
#include "base/WorkDirsTesting.h"

namespace zz::testing_files {
namespace {

namespace fs = std::filesystem;

// Tests run as root, which deletes anything a permission bit protects, so a
// file or folder that "cannot be deleted" is simulated at the delete call.
int RefuseLocked(const char* path) {
    if (std::strstr(path, "locked") != nullptr) {
        errno = EBUSY;
        return -1;
    }
    return ::unlink(path);
}
int RefuseLockedFolder(const char* path) {
    if (std::strstr(path, "locked") != nullptr) {
        errno = EBUSY;
        return -1;
    }
    return ::rmdir(path);
}

class RemoveTmpTest : public FilesTest {
protected:
    void TearDown() override {
        workdirs_testing::SetRemoveCalls(nullptr, nullptr);
        FilesTest::TearDown();
    }
    // TMP/<a>/{f1, sub/f2, .hidden}, TMP/<b>/ with a link to a folder outside.
    void FillTmp() {
        const std::string tmp = GetTmpDir();
        fs::create_directories(tmp + "AAAA0000/sub");
        WriteFile(tmp + "AAAA0000/f1.txt");
        WriteFile(tmp + "AAAA0000/sub/f2.txt");
        WriteFile(tmp + "AAAA0000/.hidden");
        fs::create_directories(tmp + "BBBB1111");
        fs::create_directories(root_ + "/outside");
        WriteFile(root_ + "/outside/keep.txt");
        fs::create_directory_symlink(root_ + "/outside", tmp + "BBBB1111/link");
        WriteFile(tmp + "zefo.dbf");
    }
};

TEST_F(RemoveTmpTest, DeletesEverythingAndNeverFollowsLinks) {
    FillTmp();
    RemoveTmp();
    EXPECT_FALSE(fs::exists(root_ + "/TMP"));
    EXPECT_TRUE(fs::exists(root_ + "/outside/keep.txt"));
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(RemoveTmpTest, MissingTemporaryFolderIsCreatedAndDeletedSilently) {
    RemoveTmp();
    EXPECT_FALSE(fs::exists(root_ + "/TMP"));
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(RemoveTmpTest, FileThatCannotBeDeletedLogsOneErrorAndKeepsTheRest) {
    FillTmp();
    const std::string tmp = GetTmpDir();
    WriteFile(tmp + "BBBB1111/locked.pdf");
    workdirs_testing::SetRemoveCalls(RefuseLocked, nullptr);
    RemoveTmp();
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(LogLines()[0], "RemoveTmp Błąd usuwania " + tmp + "BBBB1111/locked.pdf");
    EXPECT_EQ(EventLog::Instance().Rows()[0].kind, 'R');
    // The deletion stopped at the locked file; what is left waits for the
    // next cycle, which succeeds once the file is free.
    EXPECT_TRUE(fs::exists(tmp + "BBBB1111/locked.pdf"));
    EXPECT_TRUE(fs::exists(root_ + "/outside/keep.txt"));

    workdirs_testing::SetRemoveCalls(nullptr, nullptr);
    RemoveTmp();
    EXPECT_FALSE(fs::exists(root_ + "/TMP"));
    EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(RemoveTmpTest, FolderThatCannotBeRemovedNamesTheSystemReason) {
    const std::string tmp = GetTmpDir();
    fs::create_directories(tmp + "locked");
    workdirs_testing::SetRemoveCalls(nullptr, RefuseLockedFolder);
    RemoveTmp();
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(LogLines()[0], "RemoveTmp Błąd usuwania " + tmp + "locked/, " + std::strerror(EBUSY));
}

TEST_F(RemoveTmpTest, DeleteTreeThrowsOnFirstFailure) {
    EXPECT_THROW(DeleteTree(root_ + "/nonexistent/"), std::exception);
}

}  // namespace
}  // namespace zz::testing_files
