#pragma once
// What the tests of the headless server as a process share: a program folder
// with a PHP generator that names its document after the job, the sample
// plugin, a host database with the schema, an SMTP peer, and config.ini
// pointing at both.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "config/Config.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"

namespace zz::test {

// A PHP generator that names its document after the job (the number is in
// the exchange file's name).
extern const char* const kJobScript;

// Writes config.ini of a program folder through the program's own writer.
void WriteConfig(const std::string& home, const ConfigValues& values);
// The database on 127.0.0.1 as SYSDBA, the global SMTP account on the peer's port.
ConfigValues ValuesFor(const HostDatabase& db, int smtpPort);

class ServerProcess;

// The port a server listens on for HTTP, read from its row "Nasłuch HTTP na
// 127.0.0.1:PORT"; 0 when no such row came within 30 s.
int WaitForHttpPort(const ServerProcess& server);

class ServerFixture : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;

    static std::string Home() { return home_->Path(); }
    // config.ini names the database server by this address instead.
    static void PointAt(const std::string& databaseip);

    void AddModule(const std::string& plugName, int kon = 1, const std::string& mask = "WZ");
    // plugins/slow.php: a script that makes the file it returns, then takes
    // 2 s before it writes its document (a job caught while it generates).
    static std::string WriteSlowScript();
    void QueueJobs(int count);
    std::int64_t Waiting();
    // Mails since the test began, by the job number of their attachment.
    std::map<std::string, int> MailsByJob(int* empty);
    std::size_t NewMails();

    static std::unique_ptr<TempFolder> home_;
    static std::unique_ptr<HostDatabase> db_;
    static std::unique_ptr<SmtpPeer> smtp_;
    std::size_t mailsBefore_ = 0;
};

}  // namespace zz::test
