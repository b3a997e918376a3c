// Cost of one generation in the generator child (start, record over the
// socket, run, result back) against the same generator in this process:
// a native plugin that does nothing and a PHP script that does nothing, for a
// class D document with 3 and with 300 positions.
// Usage: generators_bench [rounds]   (default 200)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/BenchTiming.h"
#include "documents/FieldKinds.h"
#include "generators/child/GeneratorProcess.h"
#include "generators/native/NativePlugin.h"
#include "generators/php/ScriptPlugin.h"
#include "tests/generators/GeneratorTestSupport.h"
#include "tests/generators/TestDocuments.h"

namespace {

using zz::bench::MillisecondsPerRound;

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

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    zz::test::ProgramFolder folder;
    folder.InstallPlugin("noop", "noop.so");
    folder.WriteScript("noop.php", "<?php\n");
    const zz::GeneratorEnvironment env = folder.Environment();
    zz::test::CaptureLog log;

    std::printf("rounds: %d, child: %s\n", rounds, zz::GeneratorExecutable().c_str());
    std::printf("%-28s %12s %12s %8s\n", "generation", "child ms", "in-proc ms", "ratio");
    const auto print = [](const std::string& what, double child, double here) {
        std::printf("%-28s %12.3f %12.3f %8.1f\n", what.c_str(), child, here, child / here);
    };
    const int sizes[] = {3, 300};
    std::vector<std::unique_ptr<zz::test::TestRecord>> records;
    for (const int positions : sizes) {
        records.push_back(Record(folder.gen, positions));
    }
    double phpChild[2];
    for (int s = 0; s < 2; ++s) {
        TGenerateInfo& info = **records[s];
        const double child = MillisecondsPerRound(rounds, [&] {
            zz::RunInGeneratorChild(zz::GeneratorKind::Native, info, "noop.so", env, log);
        });
        const double here = MillisecondsPerRound(rounds, [&] {
            zz::TNativePlugin plugin(env.pluginsDir);
            plugin.RunDllPlugin(info, "noop.so");
        });
        print("native no-op, " + std::to_string(sizes[s]) + " pos.", child, here);
        phpChild[s] = MillisecondsPerRound(rounds, [&] {
            zz::RunInGeneratorChild(zz::GeneratorKind::Script, info, "noop.php", env, log);
        });
    }
    // The embed runtime can be started and stopped again in one process, but
    // it leaves the process slower at starting children: measured last. The
    // server itself never runs PHP.
    for (int s = 0; s < 2; ++s) {
        TGenerateInfo& info = **records[s];
        const double here = MillisecondsPerRound(
            rounds, [&] { zz::RunScriptPluginHere(info, "noop.php", env, log); });
        print("PHP no-op, " + std::to_string(sizes[s]) + " pos.", phpChild[s], here);
    }
    return 0;
}
