// Generator children started ahead of their jobs: each job still runs in a
// child of its own that nothing of an earlier job reaches, a child started
// for what no longer holds is not used, a native job runs on the library
// loaded ahead only while it is the job's own, script children come from a
// fork server that costs no job when it dies, and none outlives the pool.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "base/Error.h"
#include "generators/child/GeneratorChildPool.h"
#include "generators/child/GeneratorProcess.h"
#include "generators/php/PhpEngine.h"
#include "tests/generators/GeneratorTestSupport.h"
#include "tests/generators/TestDocuments.h"

namespace zz::test {
namespace {

Deadline InTwentySeconds() {
    return Deadline(DeadlineClock::now() + std::chrono::seconds(20));
}

bool MapsFile(pid_t pid, const std::string& path) {
    return ReadFile("/proc/" + std::to_string(pid) + "/maps").find(path) != std::string::npos;
}

// The descriptors the process has open.
std::set<int> OpenDescriptors(pid_t pid) {
    std::set<int> open;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        open.insert(std::stoi(entry.path().filename().string()));
    }
    return open;
}

// The process that ran the probe plugin, from its file; 0 when none ran.
int ProbedPid(const ProgramFolder& folder) {
    const std::string probe = ReadFile(folder.gen + "probe.txt");
    const auto at = probe.find("pid=");
    return at == std::string::npos ? 0 : std::stoi(probe.substr(at + 4));
}

// The failure's message, or nullopt.
std::optional<std::string> RunJob(GeneratorChildPool& pool, GeneratorKind kind,
                                  const ProgramFolder& folder, const std::string& name,
                                  std::chrono::seconds timeout = std::chrono::seconds(60)) {
    CaptureLog log;
    auto record = MakeRecord('D', folder.gen);
    try {
        RunInGeneratorChild(pool, kind, **record, name, folder.Environment(), log, timeout);
        return std::nullopt;
    } catch (const Error& error) {
        return std::string(error.what());
    }
}

std::optional<std::string> RunNativeJob(GeneratorChildPool& pool, const ProgramFolder& folder,
                                        const std::string& name) {
    return RunJob(pool, GeneratorKind::Native, folder, name);
}

// Writes "<pid> <constant> <global> <static>": each of the last three is
// "carried" when an earlier run in the same process left it behind.
constexpr const char* kStateScript =
    "<?php\n"
    "function counter() { static $n = 0; return ++$n; }\n"
    "$seen = [defined('ZZ_LEFT') ? 'carried' : 'fresh',\n"
    "         isset($GLOBALS['zz_left']) ? 'carried' : 'fresh',\n"
    "         counter() > 1 ? 'carried' : 'fresh'];\n"
    "define('ZZ_LEFT', 1);\n"
    "$GLOBALS['zz_left'] = 1;\n"
    "file_put_contents($_SERVER['GenerateInfo_Dir'] . 'run.txt',\n"
    "                  getmypid() . ' ' . implode(' ', $seen));\n";

TEST(WarmChild, EachJobRunsInAFreshChildStartedAheadAndNoneOutlivesThePool) {
    struct Job {
        GeneratorKind kind;
        const char* name;
    };
    const Job jobs[] = {{GeneratorKind::Script, "state.php"}, {GeneratorKind::Native, "noop.so"}};
    ProgramFolder folder;
    folder.InstallPlugin("noop", "noop.so");
    folder.WriteScript("state.php", kStateScript);
    const GeneratorEnvironment environment = folder.Environment();
    const std::vector<int> childrenBefore = ChildProcesses(::getpid());

    std::set<pid_t> served;
    {
        GeneratorChildPool pool;
        for (int round = 0; round < 3; ++round) {
            for (const Job& job : jobs) {
                SCOPED_TRACE(std::string(job.name) + ", round " + std::to_string(round));
                const WarmChildConfig config = WarmChildConfigFor(job.kind, environment);
                pool.Prepare(config);
                const pid_t warm = pool.WaitForWarmChild(config, InTwentySeconds());
                ASSERT_GT(warm, 0);
                EXPECT_TRUE(served.insert(warm).second) << "child " << warm << " served twice";

                CaptureLog log;
                auto record = MakeRecord('D', folder.gen);
                EXPECT_NO_THROW(RunInGeneratorChild(pool, job.kind, **record, job.name, environment,
                                                    log, std::chrono::seconds(60)));
                if (job.kind == GeneratorKind::Script) {
                    EXPECT_EQ(ReadFile(folder.gen + "run.txt"),
                              std::to_string(warm) + " fresh fresh fresh");
                }
                // The child served this one job and ended.
                EXPECT_TRUE(WaitUntil([&] { return !IsLiveProcess(warm); }));
            }
        }
        // Warm children of both kinds wait for jobs that never come.
        EXPECT_GT(ChildProcesses(::getpid()).size(), childrenBefore.size());
    }
    EXPECT_EQ(ChildProcesses(::getpid()), childrenBefore);
}

// A script child gets the PHP runtime ready for the php folder it was started
// with; a job of another folder must not run there.
TEST(WarmChild, ChildStartedForAnotherConfigurationIsEndedUnused) {
    ProgramFolder folder;
    ProgramFolder other;
    folder.WriteScript("state.php", kStateScript);
    const std::vector<int> childrenBefore = ChildProcesses(::getpid());
    {
        GeneratorChildPool pool;
        const WarmChildConfig stale =
            WarmChildConfigFor(GeneratorKind::Script, other.Environment());
        pool.Prepare(stale);
        const pid_t staleChild = pool.WaitForWarmChild(stale, InTwentySeconds());
        ASSERT_GT(staleChild, 0);

        CaptureLog log;
        auto record = MakeRecord('D', folder.gen);
        EXPECT_NO_THROW(RunInGeneratorChild(pool, GeneratorKind::Script, **record, "state.php",
                                            folder.Environment(), log, std::chrono::seconds(60)));
        const std::string run = ReadFile(folder.gen + "run.txt");
        EXPECT_NE(run.substr(0, run.find(' ')), std::to_string(staleChild));
        EXPECT_TRUE(WaitUntil([&] { return !IsLiveProcess(staleChild); }));
        // php.ini of the job's own folder was written, not the other one's.
        EXPECT_NE(ReadFile(folder.php + "php.ini").find("extension_dir"), std::string::npos);
    }
    EXPECT_EQ(ChildProcesses(::getpid()), childrenBefore);
}

// While a native job's document loads, its warm child loads the plugin's
// library; the job runs there only when it names that library and the file
// is still the one loaded. Any other job runs in a child that loads its
// library at the job, with what a run without a library loaded ahead gives;
// and a child started after a job loads nothing until a job of its own.
TEST(WarmChild, NativeJobRunsOnTheLibraryLoadedAheadOnlyWhileItIsTheJobsOwn) {
    namespace fs = std::filesystem;
    enum class Change { None, Renamed, Overwritten, Removed };
    struct Case {
        const char* what;
        const char* preparedMode;  // test plugin installed as x.so before the preparation
        Change change;             // to x.so after it was loaded ahead
        const char* jobName;       // probe.so is the probe plugin
        bool servedAhead;          // the prepared child ran the job
    };
    const Case cases[] = {
        {"the library loaded ahead", "probe", Change::None, "x.so", true},
        {"another plugin", "noop", Change::None, "probe.so", false},
        {"a new file renamed over it", "noop", Change::Renamed, "x.so", false},
        {"the file overwritten in place", "noop", Change::Overwritten, "x.so", false},
        {"the file removed", "probe", Change::Removed, "x.so", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        folder.InstallPlugin(c.preparedMode, "x.so");
        folder.InstallPlugin("probe", "probe.so");
        const std::string library = folder.plugins + "x.so";
        GeneratorChildPool pool;
        const WarmChildConfig config =
            WarmChildConfigFor(GeneratorKind::Native, folder.Environment());
        const PluginLibrary prepared{folder.plugins, "x.so"};
        pool.Prepare(config, prepared);
        const pid_t warm = pool.WaitForWarmChild(config, InTwentySeconds(), prepared);
        ASSERT_GT(warm, 0);
        EXPECT_TRUE(MapsFile(warm, library));

        if (c.change == Change::Renamed) {
            folder.InstallPlugin("probe", "x.so.new");
            fs::rename(library + ".new", library);
        } else if (c.change == Change::Overwritten) {
            folder.InstallPlugin("probe", "x.so");
        } else if (c.change == Change::Removed) {
            fs::remove(library);
        }
        const std::optional<std::string> failure = RunNativeJob(pool, folder, c.jobName);
        EXPECT_TRUE(WaitUntil([&] { return !IsLiveProcess(warm); }));
        if (c.change == Change::Removed) {
            EXPECT_EQ(ProbedPid(folder), 0);
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(*failure, "Błąd ładowania biblioteki NAME=[x.so]");
            // Word for word what a child that loaded nothing ahead reports.
            EXPECT_EQ(RunNativeJob(pool, folder, "x.so"), failure);
        } else {
            EXPECT_EQ(failure, std::nullopt);
            const int ran = ProbedPid(folder);
            EXPECT_GT(ran, 0);
            EXPECT_EQ(ran == warm, c.servedAhead) << "ran in " << ran << ", warm " << warm;
        }

        const pid_t next = pool.WaitForWarmChild(config, InTwentySeconds());
        ASSERT_GT(next, 0);
        EXPECT_FALSE(MapsFile(next, folder.plugins));
    }
}

// Script children are forked from a fork server that has the PHP module
// loaded; each is still a fresh process of its own, the server's child in a
// group of its own with only its channel open, with a fresh PHP runtime, and
// the fork server ends with the pool.
TEST(WarmChild, ScriptChildrenAreForkedFreshFromAForkServerThatEndsWithThePool) {
    ProgramFolder folder;
    folder.WriteScript("state.php", kStateScript);
    const WarmChildConfig config = WarmChildConfigFor(GeneratorKind::Script, folder.Environment());
    const std::vector<int> childrenBefore = ChildProcesses(::getpid());
    {
        GeneratorChildPool pool;
        pid_t forkServer = -1;
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            pool.Prepare(config);
            const pid_t warm = pool.WaitForWarmChild(config, InTwentySeconds());
            ASSERT_GT(warm, 0);
            if (round == 0) {
                forkServer = pool.ForkServerPid();
                ASSERT_GT(forkServer, 0);
                EXPECT_TRUE(MapsFile(forkServer, kPhpModuleFileName));
            }
            EXPECT_EQ(pool.ForkServerPid(), forkServer);  // one serves them all
            EXPECT_NE(warm, forkServer);
            const std::vector<int> children = ChildProcesses(::getpid());
            EXPECT_NE(std::find(children.begin(), children.end(), warm), children.end());
            EXPECT_EQ(LiveProcessesInGroup(warm), std::vector<int>{warm});
            // The standard descriptors and its channel, not the fork server's.
            EXPECT_EQ(OpenDescriptors(warm), (std::set<int>{0, 1, 2, 3}));

            EXPECT_EQ(RunJob(pool, GeneratorKind::Script, folder, "state.php"), std::nullopt);
            EXPECT_EQ(ReadFile(folder.gen + "run.txt"),
                      std::to_string(warm) + " fresh fresh fresh");
            EXPECT_TRUE(WaitUntil([&] { return !IsLiveProcess(warm); }));
        }
    }
    EXPECT_EQ(ChildProcesses(::getpid()), childrenBefore);
}

// A forked script child over the time limit is ended with what it started.
TEST(WarmChild, ForkedScriptChildIsKilledWithItsGroupAtTheTimeLimit) {
    ProgramFolder folder;
    folder.WriteScript("hang.php",
                       "<?php\n$helper = exec('sleep 600 > /dev/null 2>&1 & echo $!');\n"
                       "file_put_contents($_SERVER['GenerateInfo_Dir'] . 'ids.txt',\n"
                       "                  getmypid() . ' ' . $helper);\n"
                       "while (true) {}\n");
    folder.WriteScript("quiet.php", "<?php\n");
    const WarmChildConfig config = WarmChildConfigFor(GeneratorKind::Script, folder.Environment());
    GeneratorChildPool pool;
    pool.Prepare(config);
    const pid_t warm = pool.WaitForWarmChild(config, InTwentySeconds());
    ASSERT_GT(warm, 0);
    ASSERT_GT(pool.ForkServerPid(), 0);

    EXPECT_EQ(RunJob(pool, GeneratorKind::Script, folder, "hang.php", std::chrono::seconds(2)),
              "Proces generatora skryptu NAME=[hang.php] przekroczył limit czasu 2 s i został "
              "zakończony");
    std::istringstream ids(ReadFile(folder.gen + "ids.txt"));
    int child = 0;
    int helper = 0;
    ids >> child >> helper;
    EXPECT_EQ(child, warm);
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(WaitUntil([&] { return LiveProcessesInGroup(warm).empty(); }));
    EXPECT_FALSE(IsLiveProcess(helper));
    EXPECT_EQ(RunJob(pool, GeneratorKind::Script, folder, "quiet.php"), std::nullopt);
}

// A fork server that dies costs no job: the next children are started
// without it or by a new one.
TEST(WarmChild, ScriptJobsGoOnAfterTheForkServerIsKilled) {
    ProgramFolder folder;
    folder.WriteScript("state.php", kStateScript);
    const WarmChildConfig config = WarmChildConfigFor(GeneratorKind::Script, folder.Environment());
    const std::vector<int> childrenBefore = ChildProcesses(::getpid());
    {
        GeneratorChildPool pool;
        pool.Prepare(config);
        ASSERT_GT(pool.WaitForWarmChild(config, InTwentySeconds()), 0);
        const pid_t killed = pool.ForkServerPid();
        ASSERT_GT(killed, 0);
        ASSERT_EQ(::kill(killed, SIGKILL), 0);
        ASSERT_TRUE(WaitUntil([&] { return !IsLiveProcess(killed); }));

        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            EXPECT_EQ(RunJob(pool, GeneratorKind::Script, folder, "state.php"), std::nullopt);
            const std::string run = ReadFile(folder.gen + "run.txt");
            EXPECT_EQ(run.substr(run.find(' ')), " fresh fresh fresh");
        }
        ASSERT_GT(pool.WaitForWarmChild(config, InTwentySeconds()), 0);
        EXPECT_GT(pool.ForkServerPid(), 0);
        EXPECT_NE(pool.ForkServerPid(), killed);
    }
    EXPECT_EQ(ChildProcesses(::getpid()), childrenBefore);
}

// A generator program replaced on disk (an update) is not forked from any
// more: the next script child comes from a fork server of the new file.
TEST(WarmChild, ForkServerOfAReplacedProgramIsReplaced) {
    namespace fs = std::filesystem;
    ProgramFolder folder;
    folder.WriteScript("state.php", kStateScript);
    const std::string built = GeneratorExecutable();
    const std::string program = folder.root + kGeneratorFileName;
    const auto install = [&] {
        fs::copy_file(built, program + ".new", fs::copy_options::overwrite_existing);
        fs::rename(program + ".new", program);
    };
    install();
    ::setenv(kGeneratorEnvVar, program.c_str(), 1);
    {
        GeneratorChildPool pool;
        const WarmChildConfig config =
            WarmChildConfigFor(GeneratorKind::Script, folder.Environment());
        pool.Prepare(config);
        ASSERT_GT(pool.WaitForWarmChild(config, InTwentySeconds()), 0);
        const pid_t before = pool.ForkServerPid();
        ASSERT_GT(before, 0);

        install();
        // The child forked before the update serves the next job; the one
        // after it comes from a new fork server.
        EXPECT_EQ(RunJob(pool, GeneratorKind::Script, folder, "state.php"), std::nullopt);
        ASSERT_GT(pool.WaitForWarmChild(config, InTwentySeconds()), 0);
        EXPECT_GT(pool.ForkServerPid(), 0);
        EXPECT_NE(pool.ForkServerPid(), before);
        EXPECT_FALSE(IsLiveProcess(before));
        EXPECT_EQ(RunJob(pool, GeneratorKind::Script, folder, "state.php"), std::nullopt);
    }
    ::setenv(kGeneratorEnvVar, built.c_str(), 1);
}

}  // namespace
}  // namespace zz::test
