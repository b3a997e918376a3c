/*
 * Tests ParseIniInteger, and IniFile's Load, Write, Save and Read on real files in a temporary
 * folder. Write adds or replaces a key in a section, Save replaces the whole file, and Read reads
 * it back with no regard to case.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "config/IniFile.h"

namespace zz {
namespace {

TEST(IniInteger, DecimalAndHexadecimal) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Accepted forms are surrounding blanks, a leading sign and a 0x or 0X prefix within int
    // range. Trailing text, empty input, a bare "0x", values past the int limits and a "$" prefix
    // give no value.
    const Case cases[] = {
        {"25", 25},
        {"0x19", 25},
        {"0X1f", 31},
        {" 25 ", 25},
        {"-7", -7},
        {"abc", {}},
        {"", {}},
        {"0x", {}},
        {"25abc", {}},
        {"2147483647", 2147483647},
        {"2147483648", {}},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"0x7FFFFFFF", 2147483647},
        {"99999999999999999999", {}},
        {"$19", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;
    }
}

}  // namespace
}  // namespace zz

namespace zz {
namespace {

TEST(IniFile, WritingKeepsTheFilesOwnLineEnds) {
    struct Case {
        std::string before;
        std::string after;
    };
    // The cases show that a new or one-line file gets CRLF, that otherwise the file's own line end
    // is reused, and that no final line end is added when the file had none. The key joins the end
    // of its section, before any blank line, and an existing key is rewritten in the case given to
    // Write, even under a padded header.
    const Case cases[] = {
        {"", "[config]\r\nk=v\r\n"},
        {"a=1", "a=1\r\n[config]\r\nk=v\r\n"},
        {"a=1\n", "a=1\n[config]\nk=v\n"},
        {"[CONFIG]\nx=1", "[CONFIG]\nx=1\nk=v"},
        {"[config]\nk=old\n\n[b]\n", "[config]\nk=v\n\n[b]\n"},
        {"[config]\nx=1\n\n[b]\nk=b\n", "[config]\nx=1\nk=v\n\n[b]\nk=b\n"},
        {" [ config ] \n K =old\n", " [ config ] \nk=v\n"},
    };
    char dir[] = "/tmp/zz_ini_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/t.ini";
    for (const auto& c : cases) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << c.before;
        }
        if (c.before.empty()) {
            // The empty case removes the file, so Load starts from a file that does not exist.
            std::filesystem::remove(path);
        }
        IniFile ini = IniFile::Load(path);
        ini.Write("config", "k", "v");
        ini.Save(path);
        std::ifstream in(path, std::ios::binary);
        std::stringstream got;
        got << in.rdbuf();
        EXPECT_EQ(got.str(), c.after) << c.before;
        // Reading with "CONFIG" and "K" shows that the lookup of both the section and the key
        // ignores case.
        EXPECT_EQ(IniFile::Load(path).Read("CONFIG", "K"), "v");
    }
    std::filesystem::remove_all(dir);
}

// The file is replaced whole: a new file renamed over the old one, with the
// old one's owner and rights, and nothing left beside it.
TEST(IniFile, SaveReplacesTheFileWholeKeepingItsOwnerAndRights) {
    char dir[] = "/tmp/zz_ini_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/config.ini";
    std::ofstream(path, std::ios::binary) << "[config]\r\nk=old\r\n";
    ::chmod(path.c_str(), 0640);
    const bool root = ::geteuid() == 0;
    // Only root may hand the file to another owner. Otherwise the owner check compares the test
    // user's own ids.
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 54321, 54321), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    IniFile ini = IniFile::Load(path);
    ini.Write("config", "k", "new");
    ini.Save(path);

    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the old one's place";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(IniFile::Load(path).Read("config", "k"), "new");
    // Only config.ini may remain, so Save leaves no temporary file beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"config.ini"});
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zz
