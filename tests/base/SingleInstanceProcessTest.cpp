// Starts the real program: a second copy is refused while the first runs,
// "-F"/"-f" as the first argument lets it through, files planted where a
// lock file used to be block nothing, and another local user cannot keep it
// from starting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/SingleInstance.h"
#include "tests/support/common/OtherUser.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kRefusal = "ZavuzaDa jest już uruchomiony na tym komputerze.";

class Program {
public:
    explicit Program(const std::vector<std::string>& args, const std::string& home,
                     const std::string& lockDir) {
        int out[2], err[2];
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> argStore{ZAVUZADA_EXE};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStore) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> envStore{"ZAVUZADA_HOME=" + home, "ZAVUZADA_LOCK_DIR=" + lockDir,
                                          "QT_QPA_PLATFORM=offscreen"};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("ZAVUZADA_", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0) {
                envStore.push_back(entry);
            }
        }
        std::vector<char*> envp;
        for (auto& e : envStore) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, ZAVUZADA_EXE, &actions, nullptr, argv.data(), envp.data()),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Program() {
        if (!exitCode_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }

    // Reads standard output until it holds text; false on time-out or end.
    bool WaitForOutput(const std::string& text, int seconds = 20) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (stdout_.find(text) == std::string::npos) {
            if (Clock::now() > end || !Pump(100)) {
                return stdout_.find(text) != std::string::npos;
            }
        }
        return true;
    }
    // Exit code, or nothing when the program still runs after the time-out.
    std::optional<int> WaitForExit(int seconds = 20) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (!exitCode_ && Clock::now() < end) {
            Pump(50);
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        while (exitCode_ && Pump(0)) {
        }
        return exitCode_;
    }
    void Stop() { ::kill(pid_, SIGTERM); }
    const std::string& Out() const { return stdout_; }
    const std::string& Err() const { return stderr_; }

private:
    // Reads what is available; false once both pipes are closed.
    bool Pump(int timeoutMs) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) <= 0) {
            return !(outClosed_ && errClosed_);
        }
        char buf[4096];
        auto drain = [&](const pollfd& p, std::string& into, bool& closed) {
            if (p.revents & (POLLIN | POLLHUP)) {
                const ssize_t n = ::read(p.fd, buf, sizeof buf);
                if (n > 0) {
                    into.append(buf, static_cast<std::size_t>(n));
                } else {
                    closed = true;
                }
            }
        };
        if (!outClosed_)
            drain(fds[0], stdout_, outClosed_);
        if (!errClosed_)
            drain(fds[1], stderr_, errClosed_);
        return !(outClosed_ && errClosed_);
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool outClosed_ = false, errClosed_ = false;
    std::string stdout_, stderr_;
    std::optional<int> exitCode_;
};

class SingleInstanceProcess : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zz_single_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = std::string(pattern) + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }
    Program Start(const std::vector<std::string>& args = {}) { return Program(args, dir_, dir_); }
    // Whether a copy started by Start holds its lock.
    bool LockHeld() const {
        ::setenv("ZAVUZADA_HOME", dir_.c_str(), 1);
        ::setenv("ZAVUZADA_LOCK_DIR", dir_.c_str(), 1);
        const int fd = ::open(zz::SingleInstanceLockPath().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }

    std::string dir_;
};

// The second load of config.ini is the first line the log shows.
const std::string kStarted = "Ładowanie pliku konfiguracyjnego";

TEST_F(SingleInstanceProcess, SecondCopyIsRefusedUnlessStartedWithDashF) {
    Program first = Start();
    ASSERT_TRUE(first.WaitForOutput(kStarted)) << first.Out() << first.Err();
    EXPECT_TRUE(LockHeld());

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"/F"}, {"-x", "-F"}, {"-style", "fusion", "-F"}}) {
        Program second = Start(args);
        EXPECT_EQ(second.WaitForExit(), 0);
        EXPECT_NE(second.Err().find("Ostrzeżenie: " + kRefusal), std::string::npos)
            << args.size() << " " << second.Err();
        EXPECT_EQ(second.Out().find(kStarted), std::string::npos);
    }

    for (const std::string flag : {"-f", "-F"}) {
        Program extra = Start({flag});
        EXPECT_TRUE(extra.WaitForOutput(kStarted)) << flag << extra.Err();
        extra.Stop();
        EXPECT_EQ(extra.WaitForExit(), 0);
        EXPECT_EQ(extra.Err().find(kRefusal), std::string::npos);
    }

    first.Stop();
    EXPECT_EQ(first.WaitForExit(), 0);
    EXPECT_FALSE(LockHeld());
    // The lines of the first load never reach the log; those of the second do.
    const std::string& out = first.Out();
    EXPECT_EQ(out.find(kStarted), out.rfind(kStarted));
    const std::size_t error = out.find(": TConfig.LoadConfig Błąd wczytywania pliku config\n");
    ASSERT_NE(error, std::string::npos) << out;
    EXPECT_EQ(out[out.rfind('\n', error) + 1], 'R') << out;

    // With the first copy gone a new one starts.
    Program again = Start();
    EXPECT_TRUE(again.WaitForOutput(kStarted)) << again.Err();
    again.Stop();
    EXPECT_EQ(again.WaitForExit(), 0);
}

// A lock file left by another user, or planted by anyone, used to refuse
// every later start; now nothing in the file system takes part.
TEST_F(SingleInstanceProcess, PlantedLockFilesDoNotBlockAStart) {
    const std::string planted = dir_ + "zavuzada_mutex";
    struct Case {
        const char* name;
        void (*plant)(const std::string& path, const std::string& dir);
    };
    const Case cases[] = {
        {"file of mode 000",
         [](const std::string& path, const std::string&) {
             ::close(::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0000));
             ::chmod(path.c_str(), 0000);
         }},
        {"symbolic link",
         [](const std::string& path, const std::string& dir) {
             fs::create_symlink(dir + "elsewhere", path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(planted);
        c.plant(planted, dir_);
        Program first = Start();
        ASSERT_TRUE(first.WaitForOutput(kStarted)) << first.Out() << first.Err();
        Program second = Start();
        EXPECT_EQ(second.WaitForExit(), 0);
        EXPECT_NE(second.Err().find("Ostrzeżenie: " + kRefusal), std::string::npos) << second.Err();
        first.Stop();
        EXPECT_EQ(first.WaitForExit(), 0);
        EXPECT_FALSE(fs::exists(dir_ + "elsewhere"));
    }
}

// Binds an abstract socket name; the descriptor, or -1.
int BindAbstract(const std::string& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path + 1, std::min(name.size(), sizeof address.sun_path - 1));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                               std::min(name.size(), sizeof address.sun_path - 1));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    ::listen(fd, 1);
    return fd;
}

// Another user of the computer tries every way to take the lock first: the
// abstract socket name the program once bound, the lock file itself (opened
// to lock it, or made in its place). The program still starts, and its
// second copy is still refused.
TEST_F(SingleInstanceProcess, AnotherUserCannotTakeTheLock) {
    if (!zz::test::CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    ::chmod(dir_.c_str(), 0711);  // the other user may reach the file, not list or write
    ::setenv("ZAVUZADA_HOME", dir_.c_str(), 1);
    ::setenv("ZAVUZADA_LOCK_DIR", dir_.c_str(), 1);
    const std::string lockPath = zz::SingleInstanceLockPath();
    // The name the program bound before, for a user of this process's id.
    const std::string oldName =
        "zavuzada_mutex/" + std::to_string(::getuid()) + "/" + dir_ + "|" + dir_;
    // Made by an earlier run of the program, as it would be.
    ::close(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));

    const zz::test::OtherUserProcess other([&] {
        std::string report;
        report += BindAbstract(oldName) >= 0 ? "bound " : "no-bind ";
        const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        report += fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? "locked " : "no-lock ";
        const int made = ::open((dir_ + "planted").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        report += made >= 0 ? "planted" : "no-plant";
        return report;
    });
    ASSERT_EQ(other.Report(), "bound no-lock no-plant");

    Program first = Start();
    ASSERT_TRUE(first.WaitForOutput(kStarted)) << first.Out() << first.Err();
    EXPECT_TRUE(LockHeld());
    Program second = Start();
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_NE(second.Err().find("Ostrzeżenie: " + kRefusal), std::string::npos) << second.Err();
    first.Stop();
    EXPECT_EQ(first.WaitForExit(), 0);
}

}  // namespace
