// Cost of the adapter's unit of work (probe, attach, one statement, commit,
// detach) against the same statement on a connection that is kept open.
// Usage: db_bench [rounds]   (default 300; needs the local Firebird server)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/BenchTiming.h"
#include "config/CfgValues.h"
#include "db/DbAdapter.h"
#include "db/FbConnection.h"
#include "db/TcpProbe.h"
#include "tests/support/db/HostDatabase.h"

namespace {

using zz::bench::MillisecondsPerRound;

// One parameterised select, the same in every measurement. Anything but exactly one row ends the
// process with status 1, so a missing or duplicated FRMNAZWA entry stops the bench instead of
// timing a wrong result.
void RunStatement(zz::TQuery& query) {
    query.SetSql("select wartosc from mat_cfg where parametr=:parametr");
    query.ParamText("parametr", "FRMNAZWA");
    query.Open();
    if (query.RecordCount() != 1) {
        std::fprintf(stderr, "unexpected result\n");
        std::exit(1);
    }
    query.Close();
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric or negative argument makes atoi give 0 or less, and max raises that to 1
    // round; for example "abc" runs 1 round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    zz::test::HostDatabase db("bench");
    // The configuration must point at this database before any `ConfiguredDatabase()` call below,
    // or the adapters would connect elsewhere.
    db.PointConfigHere();

    // The probe's result is discarded; only the time of a TCP check of port 3050, with a 500 ms
    // limit, is measured.
    const double probe = MillisecondsPerRound(
        rounds, [] { zz::ProbeTcp("127.0.0.1", 3050, std::chrono::milliseconds(500)); });
    const double attach = MillisecondsPerRound(rounds, [&] {
        zz::FbConnection connection(db.ConnectionName(), "SYSDBA",
                                    zz::test::HostDatabase::SysdbaPassword());
        connection.Attach();
        connection.Detach();
    });
    // Each round builds a fresh adapter and runs the full unit of work. A failed connect exits
    // with status 1 rather than timing an error path.
    const double unit = MillisecondsPerRound(rounds, [] {
        zz::TDbAdapter adapter{zz::ConfiguredDatabase()};
        adapter.Silent = true;
        if (!adapter.Connect()) {
            std::exit(1);
        }
        RunStatement(adapter.Query);
        adapter.Commit();
        adapter.Disconnect();
    });
    // Connected once, outside any timing, so each round below pays only for the statement and the
    // commit. The gap between `unit` and `onKept` is the per-unit connection overhead.
    zz::TDbAdapter kept{zz::ConfiguredDatabase()};
    kept.Silent = true;
    if (!kept.Connect()) {
        return 1;
    }
    const double onKept = MillisecondsPerRound(rounds, [&] {
        RunStatement(kept.Query);
        kept.Commit();
    });
    kept.Disconnect();

    std::printf("rounds                          %d\n", rounds);
    std::printf("TCP probe of 127.0.0.1:3050     %8.3f ms\n", probe);
    std::printf("attach + detach only            %8.3f ms\n", attach);
    std::printf("adapter unit of work            %8.3f ms\n", unit);
    std::printf("same statement, kept connection %8.3f ms\n", onKept);
    std::printf("ratio unit / kept               %8.1f\n", unit / onKept);
    return 0;
}
