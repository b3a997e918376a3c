// Where the programs of a folder keep their settings and working data: the
// program folder itself, or the places folders.ini beside them names, also
// when the installed tree sits under another root.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "base/FolderLayout.h"
#include "base/WorkDirs.h"

namespace zz::testing_files {
namespace {

namespace fs = std::filesystem;

class FolderLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zz_layout_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        ::unsetenv("ZAVUZADA_HOME");
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // A program folder root_ + relative with folders.ini holding text (none
    // when text is null).
    std::string ProgramDir(const std::string& relative, const char* text) {
        const std::string dir = root_ + relative;
        fs::create_directories(dir);
        if (text != nullptr) {
            std::ofstream(dir + kFolderLayoutFile) << text;
        }
        return dir;
    }

    std::string root_;
};

TEST_F(FolderLayoutTest, PlacesComeFromTheFileBesideThePrograms) {
    const struct {
        const char* what;
        const char* file;
        const char* config;  // "@" stands for the program folder
        const char* data;
    } cases[] = {
        {"no file", nullptr, "@", "@"},
        {"an empty file", "", "@", "@"},
        {"both places", "config=/etc/opt/zavuzada/\ndata=/var/opt/zavuzada/\n",
         "/etc/opt/zavuzada/", "/var/opt/zavuzada/"},
        {"a slash added, blanks, comments and CR LF",
         "# comment\r\n; comment\r\n  config = /etc/zz \r\ndata=/var/zz\r\n", "/etc/zz/",
         "/var/zz/"},
        {"relative folders and unknown keys count as missing",
         "config=etc/zavuzada/\nplugins=/usr/lib/zz/\ndata\n", "@", "@"},
        {"one place only", "data=/var/opt/zavuzada/\n", "@", "/var/opt/zavuzada/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = ProgramDir(std::string("/") + c.what + "/", c.file);
        const FolderLayout layout = ReadFolderLayout(dir);
        EXPECT_EQ(layout.config, std::string(c.config) == "@" ? dir : c.config);
        EXPECT_EQ(layout.data, std::string(c.data) == "@" ? dir : c.data);
    }
}

// dpkg --root=/x installs the package's /opt/zavuzada as /x/opt/zavuzada; its
// programs then keep to /x/etc/opt/zavuzada and /x/var/opt/zavuzada.
TEST_F(FolderLayoutTest, ATreeUnderAnotherRootFindsItsPlacesUnderThatRoot) {
    const char* const file =
        "program=/opt/zavuzada/\nconfig=/etc/opt/zavuzada/\ndata=/var/opt/zavuzada/\n";
    const FolderLayout moved = ReadFolderLayout(ProgramDir("/opt/zavuzada/", file));
    EXPECT_EQ(moved.config, root_ + "/etc/opt/zavuzada/");
    EXPECT_EQ(moved.data, root_ + "/var/opt/zavuzada/");

    // Named by its own path, or by a link to it: the places stay as written.
    const std::string real = ProgramDir("/real/zavuzada/", nullptr);
    fs::create_directory_symlink(root_ + "/real", root_ + "/link");
    for (const std::string& named : {real, root_ + "/link/zavuzada/"}) {
        SCOPED_TRACE(named);
        std::ofstream(real + kFolderLayoutFile)
            << "program=" << named << "\nconfig=/etc/zz/\ndata=/var/zz/\n";
        const FolderLayout layout = ReadFolderLayout(real);
        EXPECT_EQ(layout.config, "/etc/zz/");
        EXPECT_EQ(layout.data, "/var/zz/");
    }
}

// A folder of one's own holds everything, whatever the installed layout says.
TEST_F(FolderLayoutTest, HomeFolderHoldsSettingsAndData) {
    const std::string home = root_ + "/home";
    ::setenv("ZAVUZADA_HOME", home.c_str(), 1);
    EXPECT_EQ(GetAppDir(), home + "/");
    EXPECT_EQ(GetConfigDir(), home + "/");
    EXPECT_EQ(GetDataDir(), home + "/");
    EXPECT_EQ(GetTmpDir(), home + "/TMP/");
}

}  // namespace
}  // namespace zz::testing_files
