// Generator children started ahead of their jobs: each job still runs in a
// child of its own that nothing of an earlier job reaches, a child started
// for what no longer holds is not used, and none outlives the pool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <set>

#include "base/Error.h"
#include "generators/child/GeneratorChildPool.h"
#include "generators/child/GeneratorProcess.h"
#include "tests/generators/GeneratorTestSupport.h"
#include "tests/generators/TestDocuments.h"

namespace zz::test {
namespace {

Deadline InTwentySeconds() {
    return Deadline(DeadlineClock::now() + std::chrono::seconds(20));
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

}  // namespace
}  // namespace zz::test
