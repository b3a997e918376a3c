// Cost of one generation in the generator child (record over the socket,
// run, result back) against the same generator in this process: a native
// plugin that does nothing and a PHP script that does nothing, for a class D
// document with 3 and with 300 positions. The child is timed three ways:
// started for the job (each round takes the child the last one started and
// waits for it), warm (started and ready before the round, as while the
// server loads a job's document) and, for the native plugin, warm with the
// plugin's library loaded ahead (as the server prepares a native job). A
// frame's round trip to another process and back is timed too: the least
// any job through a child pays on this machine.
// Usage: generators_bench [rounds]   (default 200)
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>

#include "documents/FieldKinds.h"
#include "generators/child/FileDescriptor.h"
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

// An empty frame to a forked process and back, as the job's request and
// result travel; the process waits in the same frame code as the child.
double FrameRoundTripMilliseconds(int rounds) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        std::perror("socketpair");
        std::exit(1);
    }
    zz::FileDescriptor ours(pair[0]);
    zz::FileDescriptor theirs(pair[1]);
    const pid_t echo = ::fork();
    if (echo == 0) {
        ours.Close();
        zz::FrameType type;
        std::string payload;
        while (zz::ReceiveFrame(theirs.Get(), type, payload, 0) == zz::FrameRead::Frame &&
               zz::SendFrame(theirs.Get(), type, payload)) {
        }
        _exit(0);
    }
    theirs.Close();
    zz::FrameType type;
    std::string payload;
    const double median = MedianMilliseconds(
        rounds, [] {},
        [&] {
            if (!zz::SendFrame(ours.Get(), zz::FrameType::Ready) ||
                zz::ReceiveFrame(ours.Get(), type, payload, 0) != zz::FrameRead::Frame) {
                std::fprintf(stderr, "the echo process is gone\n");
                std::exit(1);
            }
        });
    ours.Close();
    ::waitpid(echo, nullptr, 0);
    return median;
}

std::string LoadAverage() {
    std::string text = zz::test::ReadFile("/proc/loadavg");
    return text.substr(0, text.find(' ', text.find(' ', text.find(' ') + 1) + 1));
}

// Whether the process has the file mapped.
bool Maps(pid_t pid, const std::string& path) {
    return zz::test::ReadFile("/proc/" + std::to_string(pid) + "/maps").find(path) !=
           std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    zz::test::ProgramFolder folder;
    folder.InstallPlugin("noop", "noop.so");
    folder.WriteScript("noop.php", "<?php\n");
    const zz::GeneratorEnvironment env = folder.Environment();
    const std::string library = env.pluginsDir + "noop.so";
    zz::test::CaptureLog log;

    // Named as the tests name it: found at once, as by a server whose child
    // lies beside it.
    const std::string executable = zz::GeneratorExecutable();
    ::setenv(zz::kGeneratorEnvVar, executable.c_str(), 1);
    std::printf("rounds: %d, child: %s, load average: %s\n", rounds, executable.c_str(),
                LoadAverage().c_str());
    // Before the pool's thread exists: the echo process is a plain fork.
    std::printf("empty frame to another process and back: %.3f ms\n",
                FrameRoundTripMilliseconds(rounds * 10));
    std::printf("%-24s %9s %9s %9s %10s %8s %7s %7s %5s\n", "generation", "child ms", "warm ms",
                "ahead ms", "in-proc ms", "child/in", "warm/in", "ahead/in", "goal");
    const auto print = [](const std::string& what, double child, double warm,
                          std::optional<double> ahead, double here, double goal) {
        std::printf("%-24s %9.3f %9.3f ", what.c_str(), child, warm);
        if (ahead) {
            std::printf("%9.3f ", *ahead);
        } else {
            std::printf("%9s ", "-");
        }
        std::printf("%10.3f %8.1f %7.2f ", here, child / here, warm / here);
        if (ahead) {
            std::printf("%7.2f ", *ahead / here);
        } else {
            std::printf("%7s ", "-");
        }
        std::printf("%5.1f\n", goal);
    };
    const int sizes[] = {3, 300};
    std::vector<std::unique_ptr<zz::test::TestRecord>> records;
    for (const int positions : sizes) {
        records.push_back(Record(folder.gen, positions));
    }
    zz::GeneratorChildPool pool;
    std::set<pid_t> served;
    std::size_t warmRounds = 0;
    std::size_t plainRounds = 0;  // native, nothing mapped ahead
    std::size_t aheadRounds = 0;  // native, the library mapped ahead
    // Each round on a child that has started and reported ready before it;
    // with a library, the pool is asked to load it ahead, as for a job whose
    // document is loading, and the child reports it loaded.
    const auto warm = [&](zz::GeneratorKind kind, const std::optional<zz::PluginLibrary>& ahead,
                          const std::function<void()>& run) {
        const zz::WarmChildConfig config = zz::WarmChildConfigFor(kind, env);
        return MedianMilliseconds(
            rounds,
            [&] {
                if (ahead) {
                    pool.Prepare(config, ahead);
                }
                const pid_t child = pool.WaitForWarmChild(
                    config, zz::Deadline(zz::DeadlineClock::now() + std::chrono::seconds(30)),
                    ahead);
                if (child <= 0) {
                    std::fprintf(stderr, "no warm child\n");
                    std::exit(1);
                }
                served.insert(child);
                ++warmRounds;
                if (kind == zz::GeneratorKind::Native) {
                    ++(Maps(child, library) ? aheadRounds : plainRounds);
                }
            },
            run);
    };
    const auto nothing = [] {};
    const zz::PluginLibrary noop{env.pluginsDir, "noop.so"};
    double phpChild[2];
    double phpWarm[2];
    for (int s = 0; s < 2; ++s) {
        TGenerateInfo& info = **records[s];
        const auto native = [&] {
            zz::RunInGeneratorChild(pool, zz::GeneratorKind::Native, info, "noop.so", env, log);
        };
        const double child = MedianMilliseconds(rounds, nothing, native);
        const double warmChild = warm(zz::GeneratorKind::Native, std::nullopt, native);
        const double aheadChild = warm(zz::GeneratorKind::Native, noop, native);
        const double here = MedianMilliseconds(rounds, nothing, [&] {
            zz::TNativePlugin plugin(env.pluginsDir);
            plugin.RunDllPlugin(info, "noop.so");
        });
        print("native no-op, " + std::to_string(sizes[s]) + " pos.", child, warmChild, aheadChild,
              here, 3);
        const auto script = [&] {
            zz::RunInGeneratorChild(pool, zz::GeneratorKind::Script, info, "noop.php", env, log);
        };
        phpChild[s] = MedianMilliseconds(rounds, nothing, script);
        phpWarm[s] = warm(zz::GeneratorKind::Script, std::nullopt, script);
    }
    // The embed runtime can be started and stopped again in one process, but
    // it leaves the process slower at starting children: measured last. The
    // server itself never runs PHP.
    for (int s = 0; s < 2; ++s) {
        TGenerateInfo& info = **records[s];
        const double here = MedianMilliseconds(
            rounds, nothing, [&] { zz::RunScriptPluginHere(info, "noop.php", env, log); });
        print("PHP no-op, " + std::to_string(sizes[s]) + " pos.", phpChild[s], phpWarm[s],
              std::nullopt, here, 2);
    }
    std::printf(
        "medians of the rounds; warm rounds: %zu, served by %zu distinct children, each "
        "started and ready before its round; native warm rounds with %s mapped before the "
        "round: %zu, without: %zu\n",
        warmRounds, served.size(), library.c_str(), aheadRounds, plainRounds);
    std::printf("load average at the end: %s\n", LoadAverage().c_str());
    return 0;
}
