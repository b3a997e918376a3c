// Idle benchmark: what a server costs when nothing is queued. An active
// server delivers one job, a standby starts beside it, then both idle for a
// minute: for each, the CPU it used, the lines it wrote and the statements,
// transactions and commits the database saw from it (a Firebird trace
// session, counted per process); and the Firebird server's CPU over that
// minute against a minute with no server at all.
//
//   idle_bench [seconds=60]
// Needs the Firebird server on 127.0.0.1:3050 and fbtracemgr; run as root.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "base/WorkDirs.h"
#include "bench/MailBenchSetup.h"
#include "config/Config.h"
#include "config/IniFile.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/peers/PeerProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// User and system CPU seconds of a process so far.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) {
            utime = std::stoull(field);
        } else if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

pid_t FirebirdPid() {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "firebird") {
            return static_cast<pid_t>(std::stol(entry.path().filename().string()));
        }
    }
    return -1;
}

pid_t StartServer(const std::string& log, const std::string& name) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(log.c_str(), "w", stdout)) {
            _exit(126);
        }
        // Two servers of one program folder, as on two computers; the lock
        // file is made in that folder, which must exist.
        const std::string lockDir = "/tmp/zz-idle-lock-" + name;
        mkdir(lockDir.c_str(), 0700);
        setenv("ZAVUZADA_LOCK_DIR", lockDir.c_str(), 1);
        setenv("ZAVUZADA_EVENT_NAME", ("/zz-idle-" + name).c_str(), 1);
        execl(ZZ_WORKER_PROGRAM, ZZ_WORKER_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

std::size_t Lines(const std::string& file) {
    return zz::test::ReadLines(file).size();
}

// A trace session on one database: counts of events per client process id.
class Trace {
public:
    struct Counts {
        long statements = 0, transactions = 0, commits = 0, rollbacks = 0;
    };

    explicit Trace(const std::string& databasePath) {
        config_ = "/tmp/zz-idle-trace-" + std::to_string(getpid()) + ".conf";
        std::ofstream(config_) << "database = " << databasePath
                               << "\n{\n\tenabled = true\n\tlog_statement_finish = true\n"
                                  "\tlog_transactions = true\n\ttime_threshold = 0\n}\n";
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            const std::string password = zz::test::HostDatabase::SysdbaPassword();
            execlp("fbtracemgr", "fbtracemgr", "-se", "127.0.0.1:service_mgr", "-user", "SYSDBA",
                   "-password", password.c_str(), "-start", "-config", config_.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        reader_ = std::thread([this, fd = out[0]] { Read(fd); });
    }
    ~Trace() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) {
            reader_.join();
        }
        fs::remove(config_);
    }

    std::map<pid_t, Counts> Snapshot() {
        std::lock_guard guard(lock_);
        return counts_;
    }

private:
    // An event: "<time> (<server thread>) EVENT", the database line, then
    // "<program>:<pid>".
    void Read(int fd) {
        FILE* in = fdopen(fd, "r");
        static const std::regex event(R"(^\S+ \(\S+\) (\w+)\s*$)");
        static const std::regex process(R"(^\s+\S+:(\d+)\s*$)");
        char buffer[4096];
        std::string pending;
        int after = 0;
        while (fgets(buffer, sizeof buffer, in)) {
            const std::string line = buffer;
            std::smatch match;
            if (std::regex_match(line, match, event)) {
                pending = match[1];
                after = 0;
                continue;
            }
            if (!pending.empty() && ++after == 2 && std::regex_match(line, match, process)) {
                std::lock_guard guard(lock_);
                Counts& c = counts_[static_cast<pid_t>(std::stol(match[1]))];
                c.statements += pending == "EXECUTE_STATEMENT_FINISH";
                c.transactions += pending == "START_TRANSACTION";
                c.commits += pending == "COMMIT_TRANSACTION" || pending == "COMMIT_RETAINING";
                c.rollbacks += pending == "ROLLBACK_TRANSACTION" || pending == "ROLLBACK_RETAINING";
                pending.clear();
            }
        }
        fclose(in);
    }

    std::string config_;
    pid_t pid_ = -1;
    std::thread reader_;
    std::mutex lock_;
    std::map<pid_t, Counts> counts_;
};

struct Reading {
    double cpu;
    std::size_t lines;
    Trace::Counts db;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const auto window = std::chrono::seconds(seconds);
    zz::bench::MailBenchSetup setup("idle");
    setenv("ZAVUZADA_GENERATOR", ZZ_GENERATOR_PROGRAM, 1);
    setup.db.PointConfigHere();
    zz::AppConfig().SaveConfig("config.ini");  // the servers read it
    {
        // Two servers on one machine: each takes a free port of its own.
        zz::IniFile ini = zz::IniFile::Load(zz::GetConfigDir() + "config.ini");
        ini.Write("config", "httpaddr", "127.0.0.1:0");
        ini.Save(zz::GetConfigDir() + "config.ini");
    }
    const pid_t firebird = FirebirdPid();
    if (firebird < 0) {
        std::printf("no firebird process found\n");
        return 1;
    }
    std::printf("server: %s; %d s windows; poll every 3 s, lease renewed every 5 s\n",
                ZZ_WORKER_PROGRAM, seconds);

    // 1. Firebird with no server of ours, the trace session already running
    // (it costs the server too).
    Trace trace(setup.db.Path());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double before = CpuSeconds(firebird);
    std::this_thread::sleep_for(window);
    const double quietFirebird = CpuSeconds(firebird) - before;

    // 2. One delivered job, then a standby beside the active server.
    const std::string activeLog = setup.Home() + "active.log";
    const std::string standbyLog = setup.Home() + "standby.log";
    const pid_t active = StartServer(activeLog, "active");
    setup.db.Exec("execute procedure prc_vex_dokinsert('WZ 1/2026', 1)");
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (setup.db.ScalarInt("select count(*) from vex_job where status='ejsSent'") < 1 &&
           Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool delivered = setup.smtp.Messages().size() == 1;
    const pid_t standby = StartServer(standbyLog, "standby");
    std::this_thread::sleep_for(std::chrono::seconds(5));  // both settled

    // 3. The idle minute.
    const auto read = [&](pid_t pid, const std::string& log) {
        return Reading{CpuSeconds(pid), Lines(log), trace.Snapshot()[pid]};
    };
    const Reading activeStart = read(active, activeLog);
    const Reading standbyStart = read(standby, standbyLog);
    before = CpuSeconds(firebird);
    std::this_thread::sleep_for(window);
    const double busyFirebird = CpuSeconds(firebird) - before;
    const Reading activeEnd = read(active, activeLog);
    const Reading standbyEnd = read(standby, standbyLog);
    const bool standingBy =
        zz::test::ReadWholeFile(standbyLog).find("Tryb rezerwowy") != std::string::npos;
    Stop(standby);
    Stop(active);

    const double minutes = static_cast<double>(seconds) / 60.0;
    const double polls = seconds / 3.0, renewals = seconds / 5.0;
    bool ok = delivered && standingBy;
    const auto report = [&](const char* name, const Reading& a, const Reading& b,
                            double statementGoal) {
        const double cpu = b.cpu - a.cpu;
        const double percent = 100.0 * cpu / seconds;
        const double lines = static_cast<double>(b.lines - a.lines) / minutes;
        const long statements = b.db.statements - a.db.statements;
        std::printf(
            "%s: %.2f CPU s (%.2f%% of a core; goal <= 0.5%%), %.0f output lines a minute (goal "
            "<= 2), %ld statements (goal <= %.0f), %ld transactions, %ld commits, %ld "
            "rollbacks\n",
            name, cpu, percent, lines, statements, statementGoal,
            b.db.transactions - a.db.transactions, b.db.commits - a.db.commits,
            b.db.rollbacks - a.db.rollbacks);
        ok = ok && percent <= 0.5 && lines <= 2 && statements <= statementGoal;
    };
    std::printf("one job delivered before the idle minute: %s; the second server stood by: %s\n",
                delivered ? "yes" : "NO", standingBy ? "yes" : "NO");
    // The active server polls once an interval and renews once a period; the
    // standby asks for the lease once an interval (an update and a read).
    report("active server", activeStart, activeEnd, polls + renewals);
    report("standby server", standbyStart, standbyEnd, 2 * polls);
    const double firebirdDelta = 100.0 * (busyFirebird - quietFirebird) / seconds;
    std::printf(
        "firebird: %.2f CPU s with both servers idle, %.2f CPU s with none: %+.2f%% of a core "
        "(goal within 1%%)\n",
        busyFirebird, quietFirebird, firebirdDelta);
    ok = ok && firebirdDelta <= 1.0;
    std::printf("%s\n", ok ? "all goals met" : "GOALS MISSED");
    return ok ? 0 : 1;
}
