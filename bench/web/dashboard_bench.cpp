// The dashboard's pages against a long history: VEX_JOB holds `sent` rows
// in "Dokumenty wysłane" (and a few failed ones); each page is fetched over
// HTTP from the dashboard in this process, logged in, as the browser does.
//
//   dashboard_bench [sent=100000] [rounds=200]
// Needs the Firebird server on 127.0.0.1:3050; run it from the build folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/DashboardBenchSetup.h"
#include "config/CfgValues.h"
#include "db/DbAdapter.h"
#include "engine/JobOverview.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/net/HttpClient.h"
#include "tests/support/peers/TempFolder.h"

namespace {

using zz::bench::Clock;
using zz::bench::Ms;

// Counts the places where needle occurs in text. The search restarts one character after each
// match, so matches may overlap: "aaa" holds "aa" twice.
std::size_t Count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const int sent = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;

    // The home folder is put into the environment before the database and the dashboard are set
    // up, so both see the same temporary home.
    zz::test::TempFolder home("zz-bench-dashboard");
    setenv("ZAVUZADA_HOME", home.Path().c_str(), 1);
    zz::test::HostDatabase db("bench-dashboard");
    zz::test::InstallSchema(db);
    db.PointConfigHere();
    const auto fillStart = Clock::now();
    // One execute block fills the whole history in a single statement. Contractors cycle through
    // 1..50 by mod(i, 50), so the kon=7 page matches every fiftieth row. Document names are 'WZ
    // i/6', so with 100,000 rows the "99/" filter matches the 1,000 values of i that end in 99.
    db.Exec("execute block as declare i integer = 0; begin while (i < " + std::to_string(sent) +
            ") do begin insert into vex_job(dokument, kon, data, status, errmsg) values('WZ ' || "
            ":i || '/6', 1 + mod(:i, 50), current_timestamp, 'ejsSent', ''); i = i + 1; end end");
    // Twenty failed rows of contractor 2 sit among the sent ones. The ejsError page must find them
    // without showing any sent row.
    db.Exec(
        "execute block as declare i integer = 0; begin while (i < 20) do begin "
        "insert into vex_job(dokument, kon, data, status, errmsg) values('FV ' || :i, 2, "
        "current_timestamp, 'ejsError', 'Serwer odrzucił adres'); i = i + 1; end end");
    std::printf(
        "history: %lld sent and %lld failed rows in VEX_JOB (%.0f ms to insert)\n",
        static_cast<long long>(db.ScalarInt("select count(*) from vex_job where status='ejsSent'")),
        static_cast<long long>(
            db.ScalarInt("select count(*) from vex_job where status='ejsError'")),
        Ms(Clock::now() - fillStart));

    zz::bench::DashboardBench dashboard;
    // Logs in the way the browser's form does. Success is a 303 redirect that carries the session
    // cookie, which every later request sends.
    const zz::test::HttpReply login = zz::test::Fetch(
        {"POST",
         dashboard.url + "/login",
         std::string("user=") + zz::bench::kBenchWebUser + "&password=Has%C5%82o+pomiaru+1",
         {}});
    const std::string setCookie =
        login.headers.count("set-cookie") ? login.headers.at("set-cookie") : "";
    // Keeps only the name=value part before the first ';'. Without a Set-Cookie header the cookie
    // stays empty, and the check below stops the run.
    const std::string cookie = setCookie.substr(0, setCookie.find(';'));
    if (login.status != 303 || cookie.empty()) {
        std::printf("login failed: %ld %s\n", login.status, login.body.c_str());
        return 1;
    }
    // Half of the highest JOBID is passed as "before", which fetches a page from deep in the
    // history. For a highest JOBID of 100,020 it is 50,010.
    const std::int64_t middle = db.ScalarInt("select max(jobid) from vex_job") / 2;

    const struct {
        const char* what;
        std::string path;
        bool live;
        // An afresh page sleeps 1.1 s before each round, which outlasts the overview's one-second
        // sharing, so every timed round builds it again.
        bool afresh = false;  // each round after the shared parts have aged
    } pages[] = {
        {"\"Dokumenty wysłane\", newest 50 (whole page)", "/jobs?state=ejsSent", false},
        {"\"Dokumenty wysłane\", newest 50 (the script's refresh)", "/jobs?state=ejsSent", true},
        {"\"Dokumenty wysłane\", 50 from the middle of the history",
         "/jobs?state=ejsSent&before=" + std::to_string(middle), false},
        {"\"Dokumenty wysłane\", contractor 7", "/jobs?state=ejsSent&kon=7", false},
        {"\"Dokumenty wysłane\", document containing \"99/\"", "/jobs?state=ejsSent&dokument=99%2F",
         false},
        {"\"Zadanie niewykonane\", 20 rows among the sent", "/jobs?state=ejsError", false},
        {"overview (its shared parts at most 1 s old)", "/", false},
        {"overview built afresh (1.1 s between rounds, 10 rounds)", "/", false, true},
    };
    std::printf("%d rounds per page, over HTTP on loopback, one connection per request:\n", rounds);
    bool goal = true;
    for (const auto& page : pages) {
        std::map<std::string, std::string> headers{{"Cookie", cookie}};
        // This header marks the request as the page script's refresh rather than a whole page
        // load.
        if (page.live) {
            headers["X-Dashboard-Live"] = "1";
        }
        std::vector<double> times;
        zz::test::HttpReply reply;
        // Round 0 only warms up and is not timed, so a page makes rounds + 1 fetches for rounds
        // samples; an afresh page makes 11 fetches for 10.
        for (int round = 0; round <= (page.afresh ? 10 : rounds); ++round) {
            if (page.afresh) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            }
            const auto start = Clock::now();
            reply = zz::test::Fetch({"GET", dashboard.url + page.path, "", headers});
            if (round > 0) {  // the first warms the statement and the pages
                times.push_back(Ms(Clock::now() - start));
            }
        }
        std::sort(times.begin(), times.end());
        // times is sorted, so its middle element is the median. The 95% figure is the element at
        // index size*95/100: index 190 of 200 samples.
        const double median = times[times.size() / 2];
        std::printf("  %-58s status %ld, %zu rows, %zu bytes: median %.2f ms, 95%% %.2f ms\n",
                    page.what, reply.status,
                    Count(reply.body, "<tr>") - (Count(reply.body, "<tr>") > 0), reply.body.size(),
                    median, times[times.size() * 95 / 100]);
        // Only the first page, the newest 50 sent jobs as a whole page, decides the goal.
        if (&page == &pages[0]) {
            goal = median <= 20.0;
        }
    }
    // What the overview's database part is made of, statement by statement.
    {
        // Opens a connection of its own to the configured database and keeps it for all three
        // statements, so the times below leave out connecting and HTTP.
        zz::TDbAdapter adapter(zz::ConfiguredDatabase());
        adapter.Silent = true;
        adapter.Connect();
        const struct {
            const char* what;
            std::function<void()> run;
        } statements[] = {
            {"jobs per state (the operators' overview)",
             [&] { zz::SelectJobOverview(adapter.Query); }},
            {"oldest waiting job", [&] { zz::SelectOldestWaitingJob(adapter.Query); }},
            {"last delivery", [&] { zz::SelectLastDelivery(adapter.Query); }},
        };
        std::printf("the overview's statements, 10 rounds each, one kept connection:\n");
        for (const auto& statement : statements) {
            std::printf("  %-44s %.2f ms\n", statement.what,
                        zz::bench::MillisecondsPerRound(10, statement.run));
        }
    }
    std::printf("goal: a page of 50 jobs with %d sent rows in <= 20 ms: %s\n", sent,
                goal ? "met" : "missed");
    // The exit status is 0 only when the first page's median was at most 20 ms.
    return goal ? 0 : 1;
}
