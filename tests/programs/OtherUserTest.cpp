// The server run by one user while another local user, or its own generator,
// tries to get in its way or at its secrets: a wake-up event and an old lock
// name another user made first, and a generator that reads the server's
// environment and memory through /proc.
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/NameHash.h"
#include "tests/programs/ServerFixture.h"
#include "tests/programs/ServerProcess.h"
#include "tests/support/common/OtherUser.h"
#include "tests/support/common/WaitUntil.h"
#include "tests/support/peers/PeerProcess.h"

namespace zz::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A server of the user kOtherUid in a program folder of its own, on the
// suite's database and mail server.
class OtherUserTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        if (!CanActAsOtherUser()) {
            GTEST_SKIP() << "needs root to act as another user";
        }
        folder_ = std::make_unique<TempFolder>("zz-user");
        fs::create_directories(UserHome() + "plugins");
        fs::create_directories(UserHome() + "php");
        WriteConfig(UserHome(), ValuesFor(*db_, smtp_->Port()));
    }
    std::string UserHome() const { return folder_->Path(); }
    void WritePlugin(const std::string& name, const std::string& text) const {
        std::ofstream(UserHome() + "plugins/" + name) << text;
    }
    // Everything of the folder, the folder included, becomes the user's.
    void HandOver() const {
        for (const auto& entry : fs::recursive_directory_iterator(UserHome())) {
            ::lchown(entry.path().c_str(), kOtherUid, kOtherUid);
        }
        ::chown(UserHome().c_str(), kOtherUid, kOtherUid);
    }
    std::string Status() { return db_->Scalar("select max(status) from vex_job"); }

    std::unique_ptr<TempFolder> folder_;
};

// The wake-up event the server would use, and the name its lock once was,
// both made first by another user (here root, as `--wake` run by root did):
// the server still starts, says once that it cannot use the event, is woken
// by the database, and `--wake` ends with a message instead of an abort.
TEST_F(OtherUserTest, EventAndLockNameAnotherUserMadeFirstStopNothing) {
    WritePlugin("job.php", kJobScript);
    HandOver();
    const ServerOptions options{{"ZAVUZADA_EVENT_NAME="}, kOtherUid};
    const std::string event =
        "/JobListEvent." + std::to_string(kOtherUid) + "." + NameHash(UserHome());
    sem_t* theirs = sem_open(event.c_str(), O_CREAT | O_EXCL, 0600, 0);
    ASSERT_NE(theirs, SEM_FAILED);
    // The abstract socket name an earlier version bound for this user and folder.
    const std::string oldLock = "zavuzada_mutex/" + std::to_string(kOtherUid) + "/" + UserHome() +
                                "|" + UserHome() + "lock-user/";
    const int squatter = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::min(oldLock.size(), sizeof address.sun_path - 1);
    oldLock.copy(address.sun_path + 1, length);
    ASSERT_EQ(::bind(squatter, reinterpret_cast<const sockaddr*>(&address),
                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)),
              0);

    AddModule("job.php");
    ServerProcess server(UserHome(), "user", {}, "", options);
    ASSERT_TRUE(WaitUntil(
        [&] { return server.Output().find("Oczekiwanie na zadania") != std::string::npos; }, 60s))
        << server.Output();
    QueueJobs(1);
    EXPECT_TRUE(WaitUntil([&] { return Status() == "ejsSent"; }, 60s)) << server.Output();

    const CommandResult wake = RunServerCommand(UserHome(), {"--wake"}, "", options);
    EXPECT_EQ(wake.code, 1);
    EXPECT_NE(wake.output.find("Nie można obudzić serwera: zdarzenie " + event +
                               " jest niedostępne (Permission denied)"),
              std::string::npos)
        << wake.output;

    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(60s), std::optional<int>(0)) << server.Output();
    const std::string output = server.Output();
    const std::string row = "TExportWorker Zdarzenie budzenia " + event + " jest niedostępne";
    const std::size_t first = output.find(row);
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(row, first + 1), std::string::npos) << "one row";
    ::close(squatter);
    sem_close(theirs);
    sem_unlink(event.c_str());
}

// A generator runs as the server's user: it must read neither the server's
// environment nor its memory, and its own environment holds nothing the
// server was given as a secret.
TEST_F(OtherUserTest, GeneratorReadsNoSecretOfTheServer) {
    const std::string secret = "Sekret-Srodowiska-4711";
    const std::string result = UserHome() + "proc.txt";
    WritePlugin("peek.php", R"(<?php
$pid = (int)file_get_contents(')" +
                                UserHome() + R"(server.pid');
$environ = @file_get_contents("/proc/$pid/environ");
$maps = @file_get_contents("/proc/$pid/maps");
$mem = @fopen("/proc/$pid/mem", 'rb');
$read = false;
if ($mem !== false && $maps !== false &&
    preg_match('/^([0-9a-f]+)-[0-9a-f]+ rw-p [^\n]*\[heap\]$/m', $maps, $m)) {
    fseek($mem, hexdec($m[1]));
    $read = @fread($mem, 4096);
}
$own = (string)@file_get_contents('/proc/self/environ');
file_put_contents(')" + result + R"(', implode("\n", [
    'environ:' . ($environ === false ? 'refused' : 'read'),
    'mem:' . ($read === false || $read === '' ? 'refused' : 'read'),
    'own:' . (strpos($own, ')" + secret +
                                R"(') === false ? 'clean' : 'secret'),
    'path:' . (getenv('PATH') === false ? 'none' : 'set'),
]));
file_put_contents($_SERVER['GenerateInfo_Dir'] . 'a.txt', 'dokument');
)");
    HandOver();
    AddModule("peek.php");
    ServerProcess server(UserHome(), "user", {}, "",
                         {{"ISC_PASSWORD=" + secret, "ZZ_SECRET=" + secret}, kOtherUid});
    std::ofstream(UserHome() + "server.pid") << server.Pid();
    QueueJobs(1);
    ASSERT_TRUE(WaitUntil([&] { return Status() == "ejsSent"; }, 60s)) << server.Output();
    EXPECT_EQ(ReadWholeFile(result), "environ:refused\nmem:refused\nown:clean\npath:set");
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(60s), std::optional<int>(0)) << server.Output();
}

}  // namespace
}  // namespace zz::test
