#include "db/schema/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/schema/ScriptSplitter.h"

namespace zz {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The scripts of the patch folder by name; numbers may leave gaps (a number
// can be held for a script that lands later).
std::vector<std::string> ScriptNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ZZ_PATCH_DIR))
        if (entry.path().extension() == ".sql")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(EmbeddedResources, HoldsEveryScriptOfThePatchFolderByteForByteInOrder) {
    const auto& resources = EmbeddedResources();
    const std::vector<std::string> names = ScriptNames();
    ASSERT_GE(names.size(), 13u);
    ASSERT_EQ(resources.size(), names.size());
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const std::string& name = names[i];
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
