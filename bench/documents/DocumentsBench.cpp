// Cost of LoadDokument for a class D document (with its exchange DBF file)
// and a class L document (with string fields) of n positions, and of a deep
// copy of the loaded record.
// Usage: documents_bench [positions] [rounds]   (default 200 and 20; needs the
// local Firebird server)
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/BenchTiming.h"
#include "documents/LoadDokument.h"
#include "tests/support/db/HostDatabase.h"

namespace {

using zz::bench::MillisecondsPerRound;

}  // namespace

int main(int argc, char** argv) {
    const int positions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    char home[] = "/tmp/zz_documents_bench_XXXXXX";
    if (!::mkdtemp(home)) {
        return 1;
    }
    ::setenv("ZAVUZADA_HOME", (std::string(home) + "/").c_str(), 1);
    zz::test::HostDatabase db("docbench");
    db.PointConfigHere();

    // One article per position, so that grouping keeps every position.
    db.Exec("insert into mat_oew (dokument, kon, dzb) values ('WZ 99', 1, 'N')");
    db.Exec("insert into mat_dza (dokument, kon) values ('ZD 99', 1)");
    for (int i = 0; i < positions; ++i) {
        const std::string id = std::to_string(1000 + i);
        db.Exec("insert into mat_art (id, artykul, data_spr) values (" + id + ", 'Artykuł " + id +
                "', '20260105')");
        db.Exec("insert into mat_roz (id, poz, dokument, ilosc, cena_netto, data) values (" + id +
                ", " + id + ", 'WZ 99', 2, 1.25, '20260107')");
        db.Exec("insert into mat_dzp (id, poz, dokument, ilosc, vat, opis) values (" + id + ", " +
                id + ", 'ZD 99', 2, '23', 'opis pozycji')");
    }

    const std::string dbf = std::string(home) + "/zefo_1.dbf";
    zz::ExDok loaded;
    const double classD = MillisecondsPerRound(rounds, [&] {
        zz::ExDok dok;
        if (!zz::LoadDokument(dok, "WZ 99", dbf)) {
            std::fprintf(stderr, "load failed\n");
            std::exit(1);
        }
    });
    const double classL = MillisecondsPerRound(rounds, [&] {
        if (!zz::LoadDokument(loaded, "ZD 99", dbf)) {
            std::fprintf(stderr, "load failed\n");
            std::exit(1);
        }
    });
    const double copy = MillisecondsPerRound(rounds * 10, [&] { zz::ExDok copied(loaded); });

    std::printf("positions %d, rounds %d\n", positions, rounds);
    std::printf("class D load incl. DBF: %8.2f ms  (%.3f ms per position)\n", classD,
                classD / positions);
    std::printf("class L load:           %8.2f ms  (%.3f ms per position)\n", classL,
                classL / positions);
    std::printf("deep copy of class L:   %8.3f ms\n", copy);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
