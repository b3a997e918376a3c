#include "db/schema/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "db/schema/ScriptSplitter.h"

namespace zz {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(EmbeddedResources, HoldsEveryScriptByteForByteInOrder) {
    const auto& resources = EmbeddedResources();
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZZ_PATCH_DIR)) {
        files += entry.path().extension() == ".sql";
    }
    ASSERT_GE(files, 13u);
    ASSERT_EQ(resources.size(), files);
    for (std::size_t i = 0; i < resources.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "PATCH_%03d", static_cast<int>(i + 1));
        SCOPED_TRACE(name);
        EXPECT_EQ(resources[i].name, name);
        const std::string file = ReadFile(std::string(ZZ_PATCH_DIR) + "/" + name + ".sql");
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(resources[i].data, file);
        // CR LF line ends only; the scripts must split cleanly.
        for (std::size_t p = 0; p < file.size(); ++p) {
            if (file[p] == '\n') {
                ASSERT_TRUE(p > 0 && file[p - 1] == '\r') << "bare LF at byte " << p;
            }
        }
        EXPECT_FALSE(SplitScript(resources[i].data).empty());
    }
}

}  // namespace
}  // namespace zz
