// Cost of one generation in the generator child (record over the socket,
// run, result back) against the same generator in this process: a native
// plugin that does nothing and a PHP script that does nothing, for a class D
// document with 3 and with 300 positions. The child is timed twice: started
// for the job (each round takes the child the last one started and waits
// for it) and warm (started and ready before the round, as while the
// server loads a job's document).
// Usage: generators_bench [rounds]   (default 200)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

#include "documents/FieldKinds.h"
#include "generators/child/GeneratorChildPool.h"
#include "generators/child/GeneratorProcess.h"
#include "generators/native/NativePlugin.h"
#include "generators/php/ScriptPlugin.h"
#include "tests/generators/GeneratorTestSupport.h"
#include "tests/generators/TestDocuments.h"

namespace {

// The test record with its positions repeated up to count.
std::unique_ptr<zz::test::TestRecord> Record(const std::string& dir, int count) {
    auto record = zz::test::MakeRecord('D', dir);
    TExRoz* three = (*record)->ExDok.Roz;
    TExRoz* many = record->storage.NewArray<TExRoz>(count);
    for (int i = 0; i < count; ++i) {
        many[i] = three[i % 3];
    }
    (*record)->ExDok.Roz = many;
    return record;
}

// Median time of one round of run, with before done untimed ahead of each
// round; a median, since a loaded machine stretches single rounds a lot.
double MedianMilliseconds(int rounds, const std::function<void()>& before,
                          const std::function<void()>& run) {
    before();
    run();  // warm-up
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        before();
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    return times[rounds / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    zz::test::ProgramFolder folder;
    folder.InstallPlugin("noop", "noop.so");
    folder.WriteScript("noop.php", "<?php\n");
    const zz::GeneratorEnvironment env = folder.Environment();
    zz::test::CaptureLog log;

    std::printf("rounds: %d, child: %s\n", rounds, zz::GeneratorExecutable().c_str());
    std::printf("%-24s %10s %10s %10s %8s %8s %6s\n", "generation", "child ms", "warm ms",
                "in-proc ms", "ratio", "warm", "goal");
    const auto print = [](const std::string& what, double child, double warm, double here,
                          double goal) {
        std::printf("%-24s %10.3f %10.3f %10.3f %8.1f %8.2f %6.1f\n", what.c_str(), child, warm,
                    here, child / here, warm / here, goal);
    };
    const int sizes[] = {3, 300};
    std::vector<std::unique_ptr<zz::test::TestRecord>> records;
    for (const int positions : sizes) {
        records.push_back(Record(folder.gen, positions));
    }
    zz::GeneratorChildPool pool;
    std::set<pid_t> served;
    std::size_t warmRounds = 0;
    // Each round on a child that has started and reported ready before it.
    const auto warm = [&](zz::GeneratorKind kind, const std::function<void()>& run) {
        const zz::WarmChildConfig config = zz::WarmChildConfigFor(kind, env);
        return MedianMilliseconds(
            rounds,
            [&] {
                const pid_t child = pool.WaitForWarmChild(
                    config, zz::Deadline(zz::DeadlineClock::now() + std::chrono::seconds(30)));
                if (child <= 0) {
                    std::fprintf(stderr, "no warm child\n");
                    std::exit(1);
                }
                served.insert(child);
                ++warmRounds;
            },
            run);
    };
    const auto nothing = [] {};
    double phpChild[2];
    double phpWarm[2];
    for (int s = 0; s < 2; ++s) {
        TGenerateInfo& info = **records[s];
        const auto native = [&] {
            zz::RunInGeneratorChild(pool, zz::GeneratorKind::Native, info, "noop.so", env, log);
        };
        const double child = MedianMilliseconds(rounds, nothing, native);
        const double warmChild = warm(zz::GeneratorKind::Native, native);
        const double here = MedianMilliseconds(rounds, nothing, [&] {
            zz::TNativePlugin plugin(env.pluginsDir);
            plugin.RunDllPlugin(info, "noop.so");
        });
        print("native no-op, " + std::to_string(sizes[s]) + " pos.", child, warmChild, here, 3);
        const auto script = [&] {
            zz::RunInGeneratorChild(pool, zz::GeneratorKind::Script, info, "noop.php", env, log);
        };
        phpChild[s] = MedianMilliseconds(rounds, nothing, script);
        phpWarm[s] = warm(zz::GeneratorKind::Script, script);
    }
    // The embed runtime can be started and stopped again in one process, but
    // it leaves the process slower at starting children: measured last. The
    // server itself never runs PHP.
    for (int s = 0; s < 2; ++s) {
        TGenerateInfo& info = **records[s];
        const double here = MedianMilliseconds(
            rounds, nothing, [&] { zz::RunScriptPluginHere(info, "noop.php", env, log); });
        print("PHP no-op, " + std::to_string(sizes[s]) + " pos.", phpChild[s], phpWarm[s], here, 2);
    }
    std::printf(
        "medians of the rounds; warm rounds: %zu, served by %zu distinct children, each "
        "started and ready before its round\n",
        warmRounds, served.size());
    return 0;
}
