#pragma once
// A program folder of its own per test (ZAVUZADA_HOME), the event log
// attached to a window link that splits no message.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/EventLog.h"
#include "base/WorkDirs.h"
#include "tests/support/common/NullLink.h"

namespace zz::testing_files {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zz_files_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        UseAppDir(root_ + "/");
        EventLog::Instance().Attach(&link_);
        EventLog::Instance().Clear();
    }
    void TearDown() override {
        EventLog::Instance().Detach();
        EventLog::Instance().Clear();
        ::unsetenv("ZAVUZADA_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    void UseAppDir(const std::string& dir) { ::setenv("ZAVUZADA_HOME", dir.c_str(), 1); }
    static void WriteFile(const std::string& path, const std::string& text = "x") {
        std::ofstream(path) << text;
    }
    // Log rows without their time stamps.
    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        for (const auto& row : EventLog::Instance().Rows()) {
            lines.push_back(row.text.substr(row.text.find(": ") + 2));
        }
        return lines;
    }

    std::string root_;
    test::NullLink link_;
};

}  // namespace zz::testing_files
