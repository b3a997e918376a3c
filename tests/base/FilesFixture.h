#pragma once
// A program folder of its own per test (ZAVUZADA_HOME) and a window link
// that keeps the log rows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/EventLog.h"
#include "base/WorkDirs.h"

namespace zz::testing_files {

class CaptureLink : public IMainWindowLink {
public:
    void StatusText(const std::string&) override {}
    void ErrorIndication() override {}
    void LogRowAdded() override {}
    void JobsChanged() override {}
    int LogViewWidth() const override { return 100000; }  // one row per message
};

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
    CaptureLink link_;
};

}  // namespace zz::testing_files
