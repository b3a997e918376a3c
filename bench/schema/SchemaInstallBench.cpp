// What the operator waits for at the first start against a database: all
// scripts installed into a fresh host database (the box promises at most a
// minute), a second start that finds everything recorded, and the splitting
// of the thirteen scripts alone.
// Usage: schema_bench [rounds]   (default 5; needs the local Firebird server)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "db/schema/EmbeddedResources.h"
#include "db/schema/ResPatches.h"
#include "db/schema/ScriptSplitter.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string password = zz::test::HostDatabase::SysdbaPassword();
    double first = 0;
    double again = 0;
    for (int i = 0; i < rounds; ++i) {
        zz::test::HostDatabase db("schema-bench");
        db.PointConfigHere();
        zz::test::RecordingMessageBoxes boxes;
        first +=
            Milliseconds([&] { zz::InstallPatches("127.0.0.1", db.Path(), "SYSDBA", password); });
        again +=
            Milliseconds([&] { zz::InstallPatches("127.0.0.1", db.Path(), "SYSDBA", password); });
        if (db.ScalarInt("select count(*) from patches where modul = 'ZAVUZADA'") != 13) {
            std::fprintf(stderr, "installation incomplete\n");
            return 1;
        }
    }
    const int splits = 1000;
    const double split = Milliseconds([&] {
        for (int i = 0; i < splits; ++i) {
            for (const auto& resource : zz::EmbeddedResources()) {
                zz::SplitScript(resource.data);
            }
        }
    });
    std::printf("first installation (13 scripts): %.1f ms\n", first / rounds);
    std::printf("start with everything recorded:  %.1f ms\n", again / rounds);
    std::printf("splitting all 13 scripts:        %.3f ms\n", split / splits);
    return 0;
}
