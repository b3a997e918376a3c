#pragma once
// One host database with the schema installed, a program folder with the
// sample plugins, and real SMTP and FTP servers, shared by the job engine
// tests of one process.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/EventLog.h"
#include "tests/support/common/CaptureLink.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/peers/FtpPeer.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"

namespace zz::test {

class JobEngineTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a routing module for customer `kon`; returns its MODID.
    int AddModule(int kon, const std::string& mask, const std::string& plugName,
                  const std::string& sendForm, bool zip = false);
    // Queues a job as the ERP does; returns its JOBID.
    int Queue(const std::string& symbol, int kon);
    std::string Status(int jobId);
    std::string ErrMsg(int jobId);
    // Runs the worker until no job waits, then stops it.
    void RunWorkerUntilIdle(std::chrono::seconds limit = std::chrono::seconds(60));
    // Writes a PHP script into the plugins folder.
    void WritePlugin(const std::string& name, const std::string& text);

    static std::vector<std::string> LogLines();
    static int CountLines(const std::string& needle);

    static std::unique_ptr<HostDatabase> db_;
    static std::unique_ptr<TempFolder> home_;
    static std::unique_ptr<SmtpPeer> smtp_;
    static std::unique_ptr<FtpPeer> ftp_;
    static CaptureLink link_;
};

}  // namespace zz::test
